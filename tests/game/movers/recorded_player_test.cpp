/*
 * Checks the recorded character itself, apart from how its fills spread: walking a route, painting
 * the step cells, claiming at stage ends, pausing and changing speed around dashes, recording new
 * steps from keys, and saving them. Route cells are pairs (x, y) that become world positions (x,
 * 0, y), and a dash entry is a pair (stage, step), both counted from 0. When replaying, the route
 * is checked as a whole before the first step. The route saver is shared by all characters, so
 * tests that set it must clear it again before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/data_loader.hpp"
#include "engine/io/png.hpp"
#include "game/game_types.hpp"
#include "game/movers/lerp_follower.hpp"
#include "game/movers/route_write_back.hpp"
#include "tests/game/movers/mover_fixture.hpp"

namespace {

using board_test::BoardWorld;
using engine::Key;
using engine::Vec2;
using engine::Vec3;
using mover_test::AddCharacter;
using mover_test::ColorID;
using mover_test::Mask;

using mover_test::Blank;

// The character already stands where its route begins, so arriving, painting and claiming the one
// stage fit into a single frame. After the last stage neither currentStage nor currentStep moves
// on; didFinish is what tells that the route is over.
TEST(RecordedPlayer, ASingleStepRouteArrivesPaintsAndClaimsInItsFirstFrame) {
  BoardWorld w;
  // The character is created before the board: the builder still builds first.
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{4, 2}}},
                         {Mask(6, 4, {{5, 2}}, engine::Color::Green())});
  w.AddBoard(board_test::MapImage(Blank(6, 4)));
  w.Step();
  EXPECT_EQ(p.Transform().Position(), Vec3(4, 0, 2));
  EXPECT_EQ(p.xPosition, 4);
  EXPECT_EQ(p.zPosition, 2);
  EXPECT_EQ(p.width, 6);
  EXPECT_EQ(p.height, 4);
  EXPECT_EQ(w.TileAt(4, 2)->ID, 3);
  EXPECT_EQ(w.ViewAt(4, 2)->ShownColor(), w.builder->colors[3]);
  EXPECT_EQ(w.TileAt(5, 2)->ID, 3) << "the mask's cell is claimed in the same frame";
  EXPECT_EQ(w.ViewAt(5, 2)->LatestID(), 3) << "and its hop has begun";
  EXPECT_TRUE(p.didFinish);
  EXPECT_EQ(p.currentStep, 0);
  EXPECT_EQ(p.currentStage, 0);
  // The body shows the character's colour, has left its parent and follows one unit up.
  auto* body = p.playerRotationTransform.Get();
  EXPECT_EQ(body->Parent(), nullptr);
  ASSERT_NE(body->Object().GetComponent<hopfill::LerpFollower>(), nullptr);
  EXPECT_FLOAT_EQ(body->Object().GetComponent<hopfill::LerpFollower>()->yOffset, 1.0f);
  EXPECT_EQ(body->Object().GetComponent<engine::Renderer>()->MaterialAt(0)->color,
            w.builder->colors[3]);
  w.Step(30);
  EXPECT_EQ(p.Transform().Position(), Vec3(4, 0, 2)) << "after the last stage it stays";
  EXPECT_NEAR(body->Position().x, 4.0f, 1e-3);
  EXPECT_NEAR(body->Position().y, 1.0f, 1e-3);
  EXPECT_EQ(w.TileAt(4, 2)->ID, 3) << "and its tiles keep their colour";
}

// Frame 1 arrives at (0, 0), frames 2 and 3 move one unit each, and frame 4 arrives at (2, 0) and
// claims. Stage 1 then needs two frames to move and one to arrive, so Step(4) leaves one to spare.
// A stage's mask is applied when that stage ends, which is why (3, 2) is still white after stage
// 0.
TEST(RecordedPlayer, WalksStepByStepAndClaimsAtEveryStageEnd) {
  BoardWorld w;
  w.Build(Blank(6, 3));
  auto& p = AddCharacter(w.Engine(), ColorID::green, {{{0, 0}, {2, 0}}, {{2, 2}}},
                         {Mask(6, 3, {{3, 0}}, engine::Color::Blue()),
                          Mask(6, 3, {{3, 2}}, engine::Color::Blue())});
  w.Step();  // arrives at (0, 0)
  EXPECT_EQ(w.TileAt(0, 0)->ID, 4);
  EXPECT_EQ(p.currentStep, 1);
  w.Step();  // one unit a frame toward (2, 0)
  EXPECT_EQ(p.Transform().Position(), Vec3(1, 0, 0));
  EXPECT_EQ(w.TileAt(1, 0)->ID, 0) << "cells passed over between steps are not painted";
  w.Step(2);  // reaches (2, 0), then arrives there
  EXPECT_EQ(w.TileAt(2, 0)->ID, 4);
  EXPECT_EQ(w.TileAt(3, 0)->ID, 4) << "stage 0 claimed";
  EXPECT_EQ(w.TileAt(3, 2)->ID, 0);
  EXPECT_EQ(p.currentStage, 1);
  EXPECT_EQ(p.currentStep, 0);
  w.Step(4);
  EXPECT_EQ(w.TileAt(2, 2)->ID, 4);
  EXPECT_EQ(w.TileAt(3, 2)->ID, 4) << "stage 1 claimed";
  EXPECT_TRUE(p.didFinish);
}

// The entry (0, 0) names the very first step, so the pause comes before the arrival that would
// paint it. The entry is removed as the dash begins, which keeps the same step from starting it
// again after the pause.
TEST(RecordedPlayer, ADashAtTheStartPausesBeforeTheFirstPaint) {
  BoardWorld w;
  w.Build(Blank(3, 1));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {2, 0}}});
  p.dashSteps = {Vec2(0, 0)};
  w.Step();
  EXPECT_EQ(w.CountLog("dash"), 1);
  EXPECT_FALSE(p.didFinishDash);
  EXPECT_TRUE(p.dashSteps.empty());
  EXPECT_EQ(w.TileAt(0, 0)->ID, 0);
  w.Step(17);  // 0.283 s
  EXPECT_EQ(w.TileAt(0, 0)->ID, 0);
  w.Step(2);   // past 0.3 s: the pause ends, and the next frame arrives
  EXPECT_EQ(w.TileAt(0, 0)->ID, 3);
  EXPECT_EQ(w.CountLog("dash"), 1);
}

TEST(RecordedPlayer, ADashInsideARouteStandsOnTheStepBeforeIt) {
  BoardWorld w;
  w.Build(Blank(6, 2));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}});
  p.dashSteps = {Vec2(1, 3)};
  // Walk until it arrives at step 2 of stage 1 (the multiplier slows it near the dash point).
  for (int f = 0; f < 60 && p.currentStep != 3; ++f) w.Step();
  EXPECT_EQ(p.currentStage, 1);
  EXPECT_EQ(p.currentStep, 3);
  EXPECT_EQ(w.CountLog("dash"), 0);
  w.Step();
  EXPECT_EQ(w.CountLog("dash"), 1);
  const Vec3 standing = p.Transform().Position();
  EXPECT_EQ(standing, Vec3(2, 0, 1));
  w.Step(18);
  EXPECT_EQ(p.Transform().Position(), standing) << "it stands for the 0.3 s";
  w.Step(3);
  EXPECT_EQ(w.TileAt(3, 1)->ID, 3) << "then walks on to step 3";
  EXPECT_EQ(w.CountLog("dash"), 1);
}

TEST(RecordedPlayer, TheSpeedMultiplierFollowsTheDistanceToTheNextDashPoint) {
  // The multiplier grows in a straight line from 0.1 at the dash point to 2 at five units and
  // stays there beyond: 0.1 + 1.9 x d / 5 gives 0.48 for d = 1 and 1.05 for d = 2.5.
  struct Case {
    float distance;
    float multiplier;
  } cases[] = {{2.5f, 1.05f}, {0.0f, 0.1f}, {5.0f, 2.0f}, {7.0f, 2.0f}, {1.0f, 0.48f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    BoardWorld w;
    w.Build(Blank(12, 1));
    auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {10, 0}, {11, 0}}});
    p.dashSteps = {Vec2(0, 2)};  // the dash point is (11, 0)
    w.Step();
    EXPECT_TRUE(p.isAcceleratedMovement);
    // Placing the character by hand sets the distance exactly. The multiplier is taken before the
    // frame's move, or the values would belong to a different distance. What counts is the way to
    // (11, 0), not to the step being walked to, (10, 0).
    p.Transform().SetPosition(Vec3(11.0f - c.distance, 0, 0));
    w.Step();
    EXPECT_NEAR(p.acceleratedMovementSpeed, c.multiplier, 1e-5);
  }
  // No dash points at all: 1 throughout; and 1 again once the last entry has been used.
  BoardWorld w;
  w.Build(Blank(4, 1));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {3, 0}}});
  w.Step(2);
  EXPECT_FALSE(p.isAcceleratedMovement);
  EXPECT_FLOAT_EQ(p.acceleratedMovementSpeed, 1.0f);
  BoardWorld w2;
  w2.Build(Blank(4, 1));
  auto& q = AddCharacter(w2.Engine(), ColorID::blue, {{{0, 0}, {3, 0}}});
  q.dashSteps = {Vec2(0, 0)};
  w2.Step();
  // In this frame the distance to the dash point is 0, which gives about 0.1. The entry is then
  // used up, so the next frame is back at 1.
  EXPECT_LT(q.acceleratedMovementSpeed, 0.2f);
  w2.Step();
  EXPECT_FLOAT_EQ(q.acceleratedMovementSpeed, 1.0f);
}

TEST(RecordedPlayer, RecordingAddsAStepPerKeyInKeyOrderAndPaints) {
  BoardWorld w;
  w.Build(Blank(5, 5));
  auto& p = AddCharacter(w.Engine(), ColorID::yellow, {{{2, 2}}});
  p.isRecording = true;
  w.Step();
  // D is listed first on purpose: the steps must follow the fixed key order, W before D, giving
  // (2, 3) and then (3, 3).
  w.TapKeys({Key::D, Key::W});
  w.Step();
  const auto& steps = p.recordedStages[0].recordedSteps;
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1], Vec2(2, 3)) << "W before D";
  EXPECT_EQ(steps[2], Vec2(3, 3));
  EXPECT_EQ(w.TileAt(2, 3)->ID, 5);
  EXPECT_EQ(w.TileAt(3, 3)->ID, 5);
  EXPECT_EQ(w.ViewAt(3, 3)->ShownColor(), w.builder->colors[5]);
  EXPECT_EQ(p.Transform().Position(), Vec3(3, 0, 3));
  EXPECT_EQ(p.xPosition, 3);
  EXPECT_EQ(p.zPosition, 3);
  EXPECT_FALSE(p.didFinish) << "no walking and no claims while recording";
  EXPECT_EQ(w.TileAt(2, 2)->ID, 0) << "the start cell is not painted while recording";
}

// The new stage begins empty, without a copy of the cell the character stands on. The next key
// still counts from that cell, so S from (1, 1) records (1, 0) as the first step of stage 1.
TEST(RecordedPlayer, AddStageWhileRecordingMovesOnToANewStage) {
  BoardWorld w;
  w.Build(Blank(5, 5));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{1, 1}}});
  p.isRecording = true;
  w.Step();
  w.TapKey(hopfill::RecordedPlayer::kAddStageKey);
  w.Step();
  ASSERT_EQ(p.recordedStages.size(), 2u);
  EXPECT_EQ(p.currentStage, 1);
  w.TapKey(Key::S);
  w.Step();
  EXPECT_EQ(p.recordedStages[0].recordedSteps.size(), 1u);
  ASSERT_EQ(p.recordedStages[1].recordedSteps.size(), 1u);
  EXPECT_EQ(p.recordedStages[1].recordedSteps[0], Vec2(1, 0));
}

// Each key is checked from where the one before it led. W is accepted and moves to (0, 1), and A
// from there is refused, so one bad key does not discard the other.
TEST(RecordedPlayer, RecordingRefusesAStepOffTheBoard) {
  BoardWorld w;
  w.Build(Blank(3, 3));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}});
  p.isRecording = true;
  w.Step();
  w.TapKeys({Key::A, Key::W});
  w.Step();
  ASSERT_EQ(p.recordedStages[0].recordedSteps.size(), 2u);
  EXPECT_EQ(p.recordedStages[0].recordedSteps[1], Vec2(0, 1));
  EXPECT_EQ(w.CountLog("Character: recording: (-1, 1) is off the board; no step added"), 1)
      << "W first, then A from (0, 1)";
}

TEST(RecordedPlayer, ARouteThatCannotBePlayedIsReportedAndTheCharacterStandsStill) {
  // Each case breaks one rule of a playable route. The field masks is how many entries
  // recordedClosedAreas is cut to, because the fixture adds one per stage; with two stages and one
  // mask, stage 1 has none.
  struct Case {
    const char* what;
    std::vector<std::vector<mover_test::Cell>> stages;
    std::vector<Vec2> dashes;
    int masks;
    const char* message;
  } cases[] = {
      {"no stages", {}, {}, 0,
       "Character: the route cannot be replayed: recordedStages is empty; the character stands "
       "still"},
      {"an empty stage", {{{0, 0}}, {}}, {}, 2,
       "Character: the route cannot be replayed: stage 1 has no steps; the character stands still"},
      {"a step off the board", {{{0, 0}, {7, 0}}}, {}, 1,
       "Character: the route cannot be replayed: step 1 of stage 0 (7, 0) is off the 3 x 3 board; "
       "the character stands still"},
      {"a missing mask", {{{0, 0}}, {{1, 1}}}, {}, 1,
       "Character: the route cannot be replayed: stage 1 has no mask in recordedClosedAreas; the "
       "character stands still"},
      {"a dash naming no step", {{{0, 0}}}, {Vec2(0, 4)}, 1,
       "Character: the route cannot be replayed: the dash entry (0, 4) names no step; the "
       "character stands still"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardWorld w;
    w.Build(Blank(3, 3));
    auto& p = AddCharacter(w.Engine(), ColorID::blue, c.stages);
    p.recordedClosedAreas.resize(static_cast<std::size_t>(c.masks));
    p.dashSteps = c.dashes;
    w.Step(3);
    EXPECT_EQ(w.CountLog(c.message), 1);
    // The tile stays white even where the first step is valid, so a fault later in the route holds
    // back the whole replay. Three frames give one message.
    EXPECT_EQ(w.TileAt(0, 0)->ID, 0);
  }
}

TEST(RecordedPlayer, TheTurningPartTurnsTowardTheStepInFixedSteps) {
  BoardWorld w;
  w.Build(Blank(6, 6));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {0, 5}}});
  // At one unit a second the character covers a small part of the five units in three frames, so
  // its target and the direction to face stay the same throughout.
  p.speed = 1;
  p.rotationSpeed = 1000;  // turns all the way in one fixed step
  w.Step(3);
  const Vec3 forward = p.playerRotationTransform->Forward();
  EXPECT_NEAR(forward.z, 1.0f, 1e-3) << "facing +z, toward (0, 5)";
  EXPECT_NEAR(forward.x, 0.0f, 1e-3);
}

// ---- saving a recorded route ------------------------------------------------------------------

TEST(RecordedPlayer, ARecordedRouteIsSavedOnceWhenTheSceneEndsOrTheGameQuits) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "scene end");
    int saves = 0;
    std::vector<std::size_t> stagesSeen;
    std::vector<int> currentStageSeen;
    // The saver notes what it sees at the moment of the call. By then currentStage must be back at
    // 0, although recording had moved on to stage 1, and the added stage is counted even though it
    // is still empty.
    hopfill::RecordedPlayer::SetRouteSaver([&](hopfill::RecordedPlayer& r) {
      ++saves;
      stagesSeen.push_back(r.recordedStages.size());
      currentStageSeen.push_back(r.currentStage);
    });
    {
      BoardWorld w;
      w.Build(Blank(4, 4));
      auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}});
      p.isRecording = true;
      w.Step();
      w.TapKey(Key::D);
      w.Step();
      w.TapKey(hopfill::RecordedPlayer::kAddStageKey);
      w.Step();
      if (quit) {
        w.Engine().NotifyQuit();
      }
      w.Engine().DestroyImmediate(p.Object());
    }
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(stagesSeen.size(), 1u);
    EXPECT_EQ(stagesSeen[0], 2u);
    EXPECT_EQ(currentStageSeen[0], 0) << "the file keeps the stage recording started from";
  }
  // The callback refers to local variables of this test, so it must not stay installed after they
  // are gone.
  hopfill::RecordedPlayer::SetRouteSaver(nullptr);
}

// Covers both reasons not to save: the recorder gets no key and has nothing new, and the other
// character walks its route without recording. Quitting and the end of the world both give them a
// chance to save.
TEST(RecordedPlayer, NothingIsSavedWhenNothingWasRecordedOrWhenReplaying) {
  int saves = 0;
  hopfill::RecordedPlayer::SetRouteSaver([&](hopfill::RecordedPlayer&) { ++saves; });
  {
    BoardWorld w;
    w.Build(Blank(4, 4));
    auto& rec = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}}, {}, "Recorder");
    rec.isRecording = true;
    auto& play = AddCharacter(w.Engine(), ColorID::green, {{{1, 0}, {1, 3}}}, {}, "Player");
    w.Step(10);
    w.Engine().NotifyQuit();
    (void)play;
  }
  EXPECT_EQ(saves, 0);
  hopfill::RecordedPlayer::SetRouteSaver(nullptr);
}

TEST(RecordedPlayer, TheRouteIsWrittenBackIntoItsSceneFileKeepingABackup) {
  namespace fs = std::filesystem;
  const std::string dir = testing_world::MakeTempDir("hopfill-route");
  fs::create_directories(dir + "/prefabs");
  fs::create_directories(dir + "/scenes");
  fs::copy_file(testing_world::SourceDir() + "/data/prefabs/tile.json", dir + "/prefabs/tile.json");
  engine::SavePng(*board_test::MapImage(Blank(4, 4)), dir + "/map.png");
  // The colours are listed in the order of the tile kinds, 0 for white up to 5 for yellow. The
  // walker names three fields, and the check of the saved keys relies on exactly these.
  const std::string scene = R"({
  "name": "Recording",
  "objects": [
    {"name": "Board", "components": [
      {"type": "TileManager"},
      {"type": "MapGeneration", "fields": {"mapTexture": "map.png", "width": 4, "height": 4,
        "colors": [[1, 1, 1], [0, 0, 0], [1, 0, 0], [0, 0, 1], [0, 1, 0], [1, 1, 0]],
        "tileObjectTemplate": "prefabs/tile.json"}}]},
    {"name": "Walker", "components": [
      {"type": "RecordedPlayer", "fields": {"isRecording": true, "color": "blue",
        "recordedStages": [{"recordedSteps": [[0, 0]]}]}}]}
  ]
})";
  { std::ofstream(dir + "/scenes/rec.json") << scene; }
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);
  {
    testing_world::TestWorld w;
    engine::DataLoader loader(w.Engine(), registry, dir);
    hopfill::InstallRouteWriteBack(loader);
    w.Engine().LoadSceneNow(loader.LoadSceneFile("scenes/rec.json"));
    w.Step();
    // W records (0, 1) in stage 0, the add key opens stage 1, and D records (1, 1) there, counted
    // from (0, 1). Quitting then writes the file.
    w.TapKey(Key::W);
    w.Step();
    w.TapKey(hopfill::RecordedPlayer::kAddStageKey);
    w.Step();
    w.TapKey(Key::D);
    w.Step();
    w.Engine().NotifyQuit();
    EXPECT_EQ(w.CountLog("Walker: recorded route saved (2 stages)"), 1);
  }
  // The write-back was installed with the loader of the block above, which no longer exists, so it
  // is removed before another world runs.
  hopfill::RecordedPlayer::SetRouteSaver(nullptr);
  std::ifstream in(dir + "/scenes/rec.json");
  const engine::Json saved = engine::Json::parse(in);
  // The walker is the second object of the scene and has a single component.
  const engine::Json& fields = saved["objects"][1]["components"][0]["fields"];
  EXPECT_EQ(fields["recordedStages"],
            engine::Json::parse(R"([{"recordedSteps": [[0, 0], [0, 1]]}, {"recordedSteps": [[1, 1]]}])"));
  // Only the route changed: the stage recording started from (0) stays the file's default, and
  // neither play state nor the other fields' defaults are copied in.
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields.items()) keys.push_back(key);
  // The expected names are in alphabetical order, not in the order of the scene text, where
  // isRecording comes first. A saved currentStage would show up here as a fourth key.
  EXPECT_EQ(keys, (std::vector<std::string>{"color", "isRecording", "recordedStages"}));
  std::ifstream bak(dir + "/scenes/rec.json.bak");
  std::stringstream old;
  old << bak.rdbuf();
  EXPECT_EQ(old.str(), scene) << "the previous file is kept whole";
  // The saved scene loads again, and its route replays.
  {
    // A fresh world and loader take the route from the file, so nothing left in memory by the
    // recording can make this pass.
    testing_world::TestWorld w;
    engine::DataLoader loader(w.Engine(), registry, dir);
    w.Engine().LoadSceneNow(loader.LoadSceneFile("scenes/rec.json"));
    auto* p = w.Engine().FindObjectOfType<hopfill::RecordedPlayer>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->recordedStages.size(), 2u);
  }
  fs::remove_all(dir);
}

}  // namespace
