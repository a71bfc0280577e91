/*
 * Checks that click listeners written in a scene file are bound, called, written back, and refused
 * when wrong. The fixture registers the component types and the click action by name; a test then
 * puts a listener list into a small scene and hands the text to the loader. A good scene is loaded
 * and its button clicked, while a bad one must raise an error that names the file and what is
 * wrong.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_types.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/click_actions.hpp"
#include "tests/common/test_world.hpp"

namespace {

class Panel : public engine::Component {
 public:
  int next = 0;
  void Next() { ++next; }
};

// Sits on the object Plain, so that a listener can name an object that exists but lacks a Panel.
class Other : public engine::Component {};

class ButtonData : public ::testing::Test {
 protected:
  // Members are built in order of declaration, so world and registry exist when the loader takes
  // them. The types are registered in the body, before a test loads a scene.
  ButtonData() : loader(world.Engine(), registry, testing_world::MakeTempDir("hopfill-button")) {
    engine::RegisterEngineTypes(registry);
    registry.RegisterComponent<Panel>("Panel");
    registry.RegisterComponent<Other>("Other");
    engine::ClickActions::Register<Panel>("Panel", "Next", &Panel::Next);
    engine::Log::SetStderrEnabled(false);
  }
  // onClick must be JSON text, brackets and quotes included, as it is spliced in unescaped.
  static std::string Scene(const std::string& onClick) {
    return R"({"objects": [
      {"name": "Panel", "components": [{"type": "Panel"}]},
      {"name": "Plain", "components": [{"type": "Other"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "fields": {"onClick": )" +
           onClick + R"(}}]}]}]})";
  }
  testing_world::TestWorld world;
  engine::TypeRegistry registry;
  engine::DataLoader loader;
};

// A listener wired in the file runs on a click and stays when code clears its own listeners,
// and the button writes it back as it was read.
TEST_F(ButtonData, AuthoredListenersOutliveTheListenersOfCode) {
  world.Engine().LoadSceneNow(loader.LoadSceneText(
      Scene(R"([{"target": "Panel", "component": "Panel", "method": "Next"}])"), "scenes/a.json"));
  auto& scene = world.Engine().ActiveScene();
  auto* button = scene.FindByPath("Canvas/Next")->GetComponent<engine::Button>();
  auto* panel = scene.FindByPath("Panel")->GetComponent<Panel>();
  int byCode = 0;
  button->OnClick().AddListener([&byCode] { ++byCode; });
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(panel->next, 1);
  EXPECT_EQ(byCode, 1);
  // Both counters stand at 1 here; the next click may raise the panel's alone.
  button->OnClick().RemoveAllListeners();
  button->Click();
  EXPECT_EQ(panel->next, 2);
  EXPECT_EQ(byCode, 1);

  engine::WriteContext w(registry);
  const engine::Json written = registry.WriteComponent(*button, w);
  EXPECT_EQ(
      written.at("onClick"),
      engine::Json::parse(R"([{"target": "Panel", "component": "Panel", "method": "Next"}])"));

  // A target destroyed since is skipped, not called.
  world.Engine().DestroyImmediate(*scene.FindByPath("Panel"));
  // The button itself still takes the click. The panel pointer above dangles by now and must not
  // be read.
  EXPECT_TRUE(button->Click());
}

TEST_F(ButtonData, AWrongListenerRefusesTheFile) {
  struct Case {
    const char* onClick;
    // A part of the message, not the whole. Parts such as /onClick/0/method give the path to the
    // fault, with the listener's index in the list.
    const char* message;
  } cases[] = {
      {R"({"target": "Panel"})", "is not a list of click listeners"},
      {R"([{"target": "Panel", "component": "Panel"}])", "missing field \"method\""},
      {R"([{"target": "Panel", "component": "Panel", "method": "Jump"}])",
       "/onClick/0/method): no click action Panel.Jump is registered"},
      {R"([{"target": "Plain", "component": "Panel", "method": "Next"}])",
       "/onClick/0/target): the object \"Plain\" has no component of the field's type"},
      {R"([{"target": "Nowhere", "component": "Panel", "method": "Next"}])", "/onClick/0/target)"},
      {R"([{"target": null, "component": "Panel", "method": "Next"}])", "needs a target object"},
      {R"([{"target": "Panel", "component": "Panel", "method": "Next", "when": 1}])",
       "unknown field \"when\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onClick);
    try {
      (void)loader.LoadSceneText(Scene(c.onClick), "scenes/bad.json");
      ADD_FAILURE() << "the file was taken";
    } catch (const engine::DataFileError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("scenes/bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

}  // namespace
