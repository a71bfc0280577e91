/*
 * Exercises the inspector on the fixture's Probe component. Edits come from simulated clicks or
 * direct Edit calls, and the tests then look at the component's fields, its OnAuthoringChange
 * count, the file that Save writes and the engine's scaled time. Tests that need a scene build an
 * InspectorWorld of their own, so edits and saves do not carry over; the last test needs only a
 * type registry.
 */
#include <gtest/gtest.h>

#include "tests/engine/inspector/inspector_fixture.hpp"

namespace {

using inspector_test::HeadlessImGui;
using inspector_test::InspectorWorld;
using inspector_test::Mode;

TEST(Inspector, ClickingAFieldsCheckboxEditsItAndRunsOnAuthoringChange) {
  InspectorWorld w;
  HeadlessImGui gui;
  w.inspector->SetVisible(true);
  // Select through the hierarchy, as a designer does.
  ASSERT_TRUE(gui.Click(*w.inspector, "object:Thing"));
  ASSERT_EQ(w.inspector->Selected(), w.thing);

  // Click draws a frame first and returns false when the panel has no such widget, so this also
  // shows that selecting Thing brought up its Probe fields.
  ASSERT_TRUE(gui.Click(*w.inspector, "Probe.flag"));
  EXPECT_TRUE(w.probe->flag);
  EXPECT_EQ(w.probe->authoringChanges, 1);
  EXPECT_EQ(w.inspector->UnsavedFields(), 1);

  // Going back to the starting value still counts as an edit, so the callback count rises to 2.
  ASSERT_TRUE(gui.Click(*w.inspector, "Probe.flag"));
  EXPECT_FALSE(w.probe->flag);
  EXPECT_EQ(w.probe->authoringChanges, 2);
}

TEST(Inspector, EveryKindIsEditedThroughTheLoaderAndARefusedValueChangesNothing) {
  InspectorWorld w;
  struct Case {
    const char* field;
    // Values are given as JSON: enums and objects by name, a color as four numbers, a list as
    // nested arrays.
    engine::Json value;
    bool accepted;
  } cases[] = {
      {"count", 12, true},
      {"speed", 0.25, true},
      {"mode", "wild", true},
      {"tint", engine::Json::array({0.5, 0.25, 1, 1}), true},
      {"target", "Other", true},
      {"points", engine::Json::array({engine::Json::array({1, 2})}), true},
      {"count", 1e20, false},
      {"mode", "frantic", false},
      {"target", "Nobody", false},
      {"authoringChanges", 7, false},
  };
  // Rises with accepted edits only: it reaches 6 after the first six rows and stays there through
  // the four refused ones, so a refusal must not run the callback.
  int changes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const bool ok = w.inspector->Edit(*w.probe, c.field, c.value);
    EXPECT_EQ(ok, c.accepted) << w.inspector->Status();
    if (ok) ++changes;
    EXPECT_EQ(w.probe->authoringChanges, changes);
  }
  // Read after the refused rows, so 12, wild and Other also show that 1e20 (too big for int32), an
  // unknown enum name and an unknown object name left the earlier values alone.
  EXPECT_EQ(w.probe->count, 12);
  EXPECT_FLOAT_EQ(w.probe->speed, 0.25f);
  EXPECT_EQ(w.probe->mode, Mode::wild);
  EXPECT_EQ(w.probe->tint, (engine::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(w.probe->target.Get()->Name(), "Other");
  EXPECT_EQ(w.probe->points, (std::vector<engine::Vec2>{{1, 2}}));
  EXPECT_NE(w.inspector->Status().find("Thing Probe.authoringChanges"), std::string::npos)
      << w.inspector->Status();
}

TEST(Inspector, SaveWritesTheEditedFieldsBackKeepingTheOldFileAsBak) {
  InspectorWorld w;
  const std::string file = w.dir + "/scenes/probe.json";
  const std::string before = inspector_test::ReadFile(file);
  ASSERT_TRUE(w.inspector->Edit(*w.probe, "mode", "busy"));
  // What the game changed itself, without the inspector, is not the designer's to save.
  w.probe->count = 99;
  ASSERT_TRUE(w.inspector->Save()) << w.inspector->Status();
  EXPECT_EQ(inspector_test::ReadFile(file + ".bak"), before);
  const auto doc = engine::Json::parse(inspector_test::ReadFile(file));
  const auto& fields = doc["objects"][0]["components"][0]["fields"];
  EXPECT_EQ(fields["mode"], "busy");
  // Still the 3 of the scene text, not the 99 set directly on the component.
  EXPECT_EQ(fields["count"], 3);
  EXPECT_EQ(fields["speed"], 1.5);
  EXPECT_EQ(w.inspector->UnsavedFields(), 0);
  // The saved file reads back: the next load of the scene takes the edit.
  EXPECT_NO_THROW((void)w.loader->Reread("scenes/probe.json"));
}

TEST(Inspector, PauseHoldsGameTimeStepRunsOneFrameAndTheScaleIsKept) {
  InspectorWorld w;
  w.inspector->SetTimeScale(2);
  w.Step();
  EXPECT_NEAR(w.Engine().Time().ScaledTime(), 2.0 / 60, 1e-9);
  w.inspector->SetPaused(true);
  w.Step(5);
  EXPECT_NEAR(w.Engine().Time().ScaledTime(), 2.0 / 60, 1e-9);
  // Lets one frame through while paused: of the three frames run next, one advances time by 2/60,
  // giving 4/60 in total and not 8/60.
  w.inspector->StepOneFrame();
  w.Step(3);
  EXPECT_NEAR(w.Engine().Time().ScaledTime(), 4.0 / 60, 1e-9);
  w.inspector->SetPaused(false);
  EXPECT_FLOAT_EQ(w.Engine().Time().Scale(), 2);
}

}  // namespace

namespace {

TEST(Inspector, TheRegistryTellsTheKindOfEachFieldItEdits) {
  engine::TypeRegistry r;
  inspector_test::RegisterProbe(r);
  const engine::TypeInfo* probe = r.Find("Probe");
  ASSERT_NE(probe, nullptr);
  using K = engine::FieldKind;
  const std::pair<const char*, K> want[] = {{"flag", K::Bool},   {"count", K::Int},
                                            {"speed", K::Float}, {"mode", K::Enum},
                                            {"tint", K::Color},  {"target", K::ObjectRef},
                                            {"points", K::List}, {"authoringChanges", K::Other}};
  for (const auto& [name, kind] : want) {
    SCOPED_TRACE(name);
    ASSERT_NE(probe->FindField(name), nullptr);
    EXPECT_EQ(probe->FindField(name)->kind, kind);
  }
  EXPECT_EQ(probe->FindField("points")->elementKind, K::Vec2);
  // valueType is the id that leads from an enum field to its registered type, the same TypeInfo
  // that a lookup by name gives.
  EXPECT_EQ(r.FindById(probe->FindField("mode")->valueType), r.Find("Mode"));
}

}  // namespace
