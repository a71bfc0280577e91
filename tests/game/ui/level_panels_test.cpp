/*
 * Drives the level-end panel, the pre-game screen, the level badge and a level text viewer in
 * small scenes, then reads back hub events, the stored level, the active scene and the shown text.
 * A stored value that matters is set before the scene loads, and one frame is stepped before
 * anything is pressed or read. Clicks that end a level run inside a frame, and the scene they lead
 * to is there only after it.
 */
#include "game/ui/level_panels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/settings.hpp"
#include "game/flow/event_manager.hpp"
#include "game/save/resource.hpp"
#include "tests/game/ui/ui_fixture.hpp"

namespace {

using hopfill::EventManager;
using hopfill::SceneTypes;
using ui_test::UiFixture;

constexpr int kMaxLevel = std::numeric_limits<std::int32_t>::max();

// Writes down each hub event with the level stored when it was raised.
class OrderProbe {
 public:
  OrderProbe() {
    EventManager::OnWin.Subscribe(this, &OrderProbe::Win);
    EventManager::OnLose.Subscribe(this, &OrderProbe::Lose);
    EventManager::OnSceneEnd.Subscribe(this, &OrderProbe::End);
  }
  // Mirrors the constructor pair for pair: the hub is static, and the fixture's destructor expects
  // no handler left on it.
  ~OrderProbe() {
    EventManager::OnWin.Unsubscribe(this, &OrderProbe::Win);
    EventManager::OnLose.Unsubscribe(this, &OrderProbe::Lose);
    EventManager::OnSceneEnd.Unsubscribe(this, &OrderProbe::End);
  }
  OrderProbe(const OrderProbe&) = delete;
  OrderProbe& operator=(const OrderProbe&) = delete;
  std::vector<std::string> seen;

 private:
  // The level is read at the moment of the raise, 1 if none is stored, so "win@1" followed by
  // "end@2" proves that the level advanced between the two events.
  void Note(const char* what) {
    seen.push_back(std::string(what) + "@" +
                   std::to_string(engine::Settings::GetInt("CurrentLevel", 1)));
  }
  void Win() { Note("win"); }
  void Lose() { Note("lose"); }
  void End() { Note("end"); }
};

TEST_F(UiFixture, NextAndRetryActInTheirOrderOnceAndLoadTheLevelsScene) {
  struct Case {
    const char* button;
    int storedLevel;
    std::vector<std::string> events;
    int levelAfter;
    int sceneAfter;  // of logo, loading and two game scenes
    const char* panelShown;
  };
  // The two game scenes stand at indices 2 and 3 and take turns: the level after the press leads
  // to 3 when even (2 and 4) and to 2 when odd (2147483647).
  const Case cases[] = {
      {"NextButton", 1, {"win@1", "end@2"}, 2, 3, "WinPanel"},
      {"RetryButton", 4, {"lose@4", "end@4"}, 4, 3, "LosePanel"},
      // The last 32-bit level: Next plays it again instead of storing a negative level.
      {"NextButton", kMaxLevel, {"win@2147483647", "end@2147483647"}, kMaxLevel, 2, "WinPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    engine::Settings::SetInt("CurrentLevel", c.storedLevel);
    SetScenes({SceneTypes::Logo, SceneTypes::Loading, SceneTypes::Game, SceneTypes::Game});
    E().LoadSceneNow(2);
    W().Step();
    OrderProbe probe;
    auto& button = Get<engine::Button>(ui_test::kPanel + "/" + c.button);
    // The game offers Next once the level is won; the panel's actions are the same either way.
    button.Object().SetActive(true);
    // The scene load waits for the end of this frame, so the button still exists for the second
    // click and the checks; after the Step the reference must not be used.
    InNextFrame([&] {
      EXPECT_TRUE(button.Click());
      EXPECT_FALSE(button.Interactable());
      EXPECT_FALSE(button.Click()) << "a second press repeats nothing";
      EXPECT_TRUE(At(ui_test::kPanel + "/" + c.panelShown).ActiveSelf());
    });
    W().Step();
    EXPECT_EQ(probe.seen, c.events);
    EXPECT_EQ(StoredLevel(), c.levelAfter);
    EXPECT_EQ(E().ActiveSceneIndex(), c.sceneAfter);
  }
}

TEST_F(UiFixture, TheFirstPressWhileThePreGameScreenIsShownStartsTheGameOnce) {
  SetScenes({SceneTypes::Game});
  E().LoadSceneNow(0);
  W().Step();
  ui_test::HubProbe probe;
  engine::SceneObject& preGame = At(ui_test::kInGame + "/Restricted/PreGame");
  engine::SceneObject& inGame = At(ui_test::kInGame);

  // Hidden by a hidden parent: nothing.
  inGame.SetActive(false);
  // Press only notes the position: the mouse goes down in the first of the two frames and up in
  // the second, so no release is left over for the next press.
  Press();
  W().Step(2);
  EXPECT_EQ(probe.gameStarts, 0);
  inGame.SetActive(true);

  Press();
  W().Step(2);
  EXPECT_EQ(probe.gameStarts, 1);
  EXPECT_FALSE(preGame.ActiveSelf());

  Press();
  W().Step(2);
  EXPECT_EQ(probe.gameStarts, 1) << "later presses do nothing";
}

TEST_F(UiFixture, TheLevelCounterShowsAHashAndTheStoredLevel) {
  struct Case {
    int stored;  // 0: nothing stored
    const char* shown;
  };
  const Case cases[] = {{0, "#1"}, {7, "#7"}, {1000, "#1000"}, {-3, "#-3"}};
  for (const Case& c : cases) {
    // Clears what the case before stored, so that 0 means no stored level, which shows as level 1.
    engine::Settings::DeleteAll();
    if (c.stored != 0) engine::Settings::SetInt("CurrentLevel", c.stored);
    SetScenes({SceneTypes::Game});
    E().LoadSceneNow(0);
    W().Step();
    EXPECT_EQ(
        Get<engine::Text>(ui_test::kInGame + "/Restricted/Level/LevelBadge/LevelNumber").GetText(),
        c.shown);
  }
}

TEST_F(UiFixture, TheLevelTextViewerFollowsItsCounterWhileEnabled) {
  auto& counter =
      dynamic_cast<hopfill::Resource&>(Loader().LoadAsset("save/assets/LevelCounter.json"));
  // Set before the scene loads, so the first text comes from the viewer's start and not from a
  // change; the viewer must reach this same counter object through its path.
  counter.SetAmount(3);
  // The shipped interface shows the level in its badge alone; a scene of its own holds a viewer.
  const engine::Json scene = {
      {"objects",
       {{{"name", "Viewer"},
         {"components",
          {{{"type", "Text"}},
           {{"type", "LevelTextViewer"},
            {"fields", {{"levelProgression", "save/assets/LevelCounter.json"}}}}}}}}}};
  E().LoadSceneNow(Loader().LoadSceneText(scene.dump(), "scenes/viewer.json"));
  W().Step();
  engine::SceneObject& viewer = At("Viewer");
  auto& text = *viewer.GetComponent<engine::Text>();
  EXPECT_EQ(text.GetText(), "Current level: 3");

  // No frame runs between the change and the check, so the text has to be set within SetAmount.
  counter.SetAmount(8);
  EXPECT_EQ(text.GetText(), "Current level: 8") << "a change is shown at once";

  viewer.SetActive(false);
  counter.SetAmount(9);
  EXPECT_EQ(text.GetText(), "Current level: 8") << "a disabled viewer no longer follows";
  EXPECT_EQ(counter.OnValueChanged.SubscriberCount(), 0u);
}

}  // namespace
