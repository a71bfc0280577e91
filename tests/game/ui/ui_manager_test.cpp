#include "game/ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/data/json_reader.hpp"
#include "engine/io/settings.hpp"
#include "game/flow/event_manager.hpp"
#include "game/save/resource.hpp"
#include "game/ui/level_panels.hpp"
#include "tests/game/ui/ui_fixture.hpp"

namespace {

using hopfill::SceneTypes;
using ui_test::UiFixture;

TEST_F(UiFixture, EachKindOfSceneShowsOnlyItsCanvasAndNoneKeepsWhatWasAuthored) {
  struct Case {
    SceneTypes kind;
    bool logo, loading, inGame;
  };
  // Every canvas starts shown here, so hiding is seen as well as showing.
  const Case cases[] = {{SceneTypes::Logo, true, false, false},
                        {SceneTypes::Loading, false, true, false},
                        {SceneTypes::Game, false, false, true},
                        {SceneTypes::None, true, true, true}};
  for (const Case& c : cases) {
    SetScenes({c.kind}, [this](engine::Engine&) {
      engine::SceneObject& ui = Instantiate();
      for (int i = 0; i < 3; ++i) ui.Transform().GetChild(i)->Object().SetActive(true);
    });
    E().LoadSceneNow(0);
    W().Step();
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(At("GameCanvas/LogoCanvas").ActiveSelf(), c.logo);
    EXPECT_EQ(At("GameCanvas/LoadingCanvas").ActiveSelf(), c.loading);
    EXPECT_EQ(At(ui_test::kInGame).ActiveSelf(), c.inGame);
  }
}

TEST_F(UiFixture, TheNextLevelButtonPressedTwiceAdvancesTwiceAndTheLoseButtonKeepsTheLevel) {
  SetScenes({SceneTypes::Game});
  E().LoadSceneNow(0);
  W().Step();
  ui_test::HubProbe probe;
  hopfill::EventManager::WinEvent();  // the win group, with the button, is shown on a win
  EXPECT_TRUE(At(ui_test::kInGame + "/Restricted/EndGame/WinGroup").ActiveSelf());
  EXPECT_TRUE(At(ui_test::kInGame + "/NonRestricted/Backgrounds/WinBackground").ActiveSelf());
  auto& next = Get<engine::Button>(ui_test::kNextLevelButton);
  EXPECT_TRUE(next.Click());
  EXPECT_TRUE(next.Click());
  EXPECT_EQ(StoredLevel(), 3);
  EXPECT_EQ(probe.sceneEnds, 2);
  EXPECT_EQ(probe.wins, 1) << "the UI manager's next button raises no win of its own";

  hopfill::EventManager::LoseEvent();
  EXPECT_TRUE(At(ui_test::kInGame + "/Restricted/EndGame/LoseGroup").ActiveSelf());
  EXPECT_TRUE(Get<engine::Button>(ui_test::kLoseLevelButton).Click());
  EXPECT_EQ(StoredLevel(), 3);
  EXPECT_EQ(probe.sceneEnds, 3);

  // At the last 32-bit level the next button stores that level again, never a negative one.
  const int last = std::numeric_limits<std::int32_t>::max();
  engine::Settings::SetInt("CurrentLevel", last);
  EXPECT_TRUE(next.Click());
  EXPECT_EQ(StoredLevel(), last);
}

TEST_F(UiFixture, APanelListenerOnTheManagersButtonsIsLostToItsClearing) {
  // A level-end panel wired at creation to the same next and lose buttons as the UI manager.
  const engine::Json scene = {
      {"objects",
       {{{"name", "Managers"},
         {"components", {{{"type", "SceneSystem"}, {"fields", {{"sceneType", "Game"}}}}}}},
        {{"template", ui_test::kTemplate}},
        {{"name", "SharedPanel"},
         {"components",
          {{{"type", "LevelEndPanel"},
            {"fields",
             {{"_nextButton", ui_test::kNextLevelButton},
              {"_retryButton", ui_test::kLoseLevelButton}}}}}}}}}};
  E().LoadSceneNow(Loader().LoadSceneText(scene.dump(), "scenes/shared_panel.json"));
  W().Step();
  ui_test::HubProbe probe;
  At(ui_test::kInGame + "/Restricted/EndGame/WinGroup").SetActive(true);
  At(ui_test::kInGame + "/Restricted/EndGame/LoseGroup").SetActive(true);

  auto& next = Get<engine::Button>(ui_test::kNextLevelButton);
  EXPECT_EQ(next.OnClick().ListenerCount(), 1);
  // Pressed in a frame, as a press is: the scene end's load waits for the frame's end.
  InNextFrame([&] {
    EXPECT_TRUE(next.Click());
    EXPECT_EQ(probe.wins, 0) << "the panel's next action would have raised OnWin";
    EXPECT_TRUE(next.Interactable()) << "the panel's next action would have locked the button";
  });
  W().Step();
  EXPECT_EQ(StoredLevel(), 2);
  EXPECT_EQ(probe.sceneEnds, 1);

  // The scene end played this scene (played alone) again, from its authored state.
  W().Step();
  At(ui_test::kInGame + "/Restricted/EndGame/LoseGroup").SetActive(true);
  auto& lose = Get<engine::Button>(ui_test::kLoseLevelButton);
  InNextFrame([&] { EXPECT_TRUE(lose.Click()); });
  W().Step();
  EXPECT_EQ(probe.loses, 0) << "the panel's retry action would have raised OnLose";
  EXPECT_EQ(probe.sceneEnds, 2);
  EXPECT_EQ(StoredLevel(), 2);
}

TEST_F(UiFixture, TheRestartButtonReloadsTheCurrentLevelsSceneWithoutAnEvent) {
  engine::Settings::SetInt("CurrentLevel", 2);
  SetScenes({SceneTypes::Logo, SceneTypes::Loading, SceneTypes::Game, SceneTypes::Game});
  E().LoadSceneNow(3);
  W().Step();
  ui_test::HubProbe probe;
  auto& restart = Get<engine::Button>(ui_test::kInGame + "/NonRestricted/Buttons/RestartButton");
  At("Managers").SetName("Marked");  // a fresh build of the scene has no such object
  InNextFrame([&] { EXPECT_TRUE(restart.Click()); });
  W().Step();
  EXPECT_NO_THROW(At("Managers")) << "the scene is built again";
  EXPECT_EQ(E().ActiveSceneIndex(), 3);
  EXPECT_EQ(probe.sceneEnds + probe.wins + probe.loses, 0);
  EXPECT_EQ(StoredLevel(), 2);
}

TEST_F(UiFixture, ADuplicateUiManagerDestroysItsOwnObject) {
  SetScenes({SceneTypes::Game}, [this](engine::Engine&) {
    Instantiate();
    Instantiate().SetName("SecondCanvas");
  });
  E().LoadSceneNow(0);
  const hopfill::UIManager* first = hopfill::UIManager::instance.Get();
  W().Step();
  EXPECT_EQ(hopfill::UIManager::instance.Get(), first);
  for (engine::SceneObject* o : E().ActiveScene().AllObjectsInHierarchyOrder()) {
    EXPECT_NE(o->Name(), "SecondCanvas");
  }
  // Only the first one follows the hub: one win shows one win group.
  hopfill::EventManager::WinEvent();
  EXPECT_TRUE(At(ui_test::kInGame + "/Restricted/EndGame/WinGroup").ActiveSelf());
}

// A file whose UI manager names a hierarchy that lacks an element is refused when it is read.
TEST_F(UiFixture, AMissingElementOnAPathRefusesTheFileWithThatPath) {
  const engine::Json shipped = engine::ReadJsonFile(
      testing_world::SourceDir() + "/data/" + ui_test::kTemplate, ui_test::kTemplate);
  struct Case {
    const char* what;
    std::function<void(engine::Json& root)> breakIt;
    const char* message;
  };
  // root["children"][2] is the in-game canvas: [1] restricted, [2] end of game, [0] win group.
  const auto winGroup = [](engine::Json& root) -> engine::Json& {
    return root["children"][2]["children"][1]["children"][2]["children"][0];
  };
  const Case cases[] = {
      {"no next-level button", [&](engine::Json& root) { winGroup(root).erase("children"); },
       "the UI manager's path 2/1/2/0/0 (nexLevelButton) leads to no element: "
       "\"GameCanvas/InGameCanvas/Restricted/EndGame/WinGroup\" has 0 children, so no child 0"},
      {"a next-level element without a button",
       [&](engine::Json& root) {
         auto& comps = winGroup(root)["children"][0]["components"];
         comps.erase(comps.begin() + 2);
       },
       "the UI manager's path 2/1/2/0/0 (nexLevelButton) leads to "
       "\"GameCanvas/InGameCanvas/Restricted/EndGame/WinGroup/NextLevelButton\", which has no "
       "Button component"},
      {"no loading canvas and after",
       [&](engine::Json& root) {
         auto& kids = root["children"];
         kids.erase(kids.begin() + 1, kids.end());
       },
       "the UI manager's path 1 (loadingCanvas) leads to no element: \"GameCanvas\" has 1 child, "
       "so no child 1"},
  };
  for (const Case& c : cases) {
    engine::Json root = shipped;
    c.breakIt(root);
    const engine::Json scene = {{"objects", engine::Json::array({root})}};
    try {
      (void)Loader().LoadSceneText(scene.dump(2), "scenes/broken_ui.json");
      ADD_FAILURE() << c.what << ": the scene was accepted";
    } catch (const engine::DataFileError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.message), std::string::npos) << c.what << "\n" << text;
      EXPECT_NE(text.find("scenes/broken_ui.json"), std::string::npos) << text;
      EXPECT_NE(text.find("/fields/gameCanvas"), std::string::npos) << text;
    }
  }
  EXPECT_NO_THROW((void)Loader().LoadSceneText(
      engine::Json{{"objects", engine::Json::array({shipped})}}.dump(), "scenes/whole_ui.json"));
  // An instance of the template that adds a child under its root and sets the manager's canvas
  // again (so the paths are checked in the scene): the template's own children keep their places.
  const engine::Json manager = {{"type", "UIManager"}, {"fields", {{"gameCanvas", "GameCanvas"}}}};
  const engine::Json instance = {
      {"objects",
       engine::Json::array({{{"template", ui_test::kTemplate},
                             {"components", engine::Json::array({manager})},
                             {"children", engine::Json::array({{{"name", "Extra"}}})}}})}};
  EXPECT_NO_THROW((void)Loader().LoadSceneText(instance.dump(), "scenes/ui_instance.json"));
}

TEST_F(UiFixture, AHierarchyBuiltInCodeWithAMissingElementIsReportedNotACrash) {
  // A canvas with a logo canvas only, and a UI manager made in code that points at it.
  SetScenes({SceneTypes::Game}, [](engine::Engine& e) {
    engine::SceneObject& canvas = e.CreateObject("Short");
    e.CreateObject("Logo", &canvas.Transform());
    canvas.AddComponent<hopfill::UIManager>();
  });
  E().LoadSceneNow(0);
  Loader().ApplyFields(*At("Short").GetComponent<hopfill::UIManager>(), {{"gameCanvas", "Short"}});
  W().Step();
  EXPECT_EQ(W().CountLog("UIManager on Short: no element at 1 (loadingCanvas) under Short"), 1);
  EXPECT_EQ(
      W().CountLog("UIManager on Short: no element at 2/1/2/0/0 (nexLevelButton) under Short"), 1);
  EXPECT_FALSE(At("Short/Logo").ActiveSelf()) << "what was found is still used";

  SetScenes({SceneTypes::Game},
            [](engine::Engine& e) { e.CreateObject("Bare").AddComponent<hopfill::UIManager>(); });
  E().LoadSceneNow(0);
  W().Step();
  EXPECT_EQ(W().CountLog("UIManager on Bare: gameCanvas is not set, so no element of the interface "
                         "is found and no button is wired"),
            1);
}

}  // namespace
