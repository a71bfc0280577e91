// The level map of the shipped interface, driven through its real buttons by a finger: what it
// opens, what it locks, the level it loads (as Restart does: no win or fail line), and how a map
// taller than the screen scrolls under the finger without choosing a level.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/level_goal.hpp"
#include "game/game_types.hpp"
#include "game/movers/recorded_player.hpp"
#include "game/progress/star_rule.hpp"
#include "game/movers/player_controller.hpp"
#include "game/progress/level_map.hpp"
#include "game/progress/level_results.hpp"
#include "game/progress/scroll_area.hpp"
#include "game/save/resource.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using hopfill::LevelMap;

// Path of the map's object in the game scenes; the tests append to it to reach the map's buttons,
// cells and texts.
constexpr const char* kMap = "GameCanvas/InGameCanvas/Progress/LevelMap";

/// A finger whose touches a test lines up frame by frame.
class Finger : public engine::InputSource {
 public:
  // Poll plays one entry per call and leaves the input state as it is once the queue is empty.
  std::deque<std::function<void(engine::InputState&)>> frames;
  // Where the last queued touch is, which may not have been played yet; Drag uses it to lift the
  // finger at the end of its last move.
  engine::Vec2 at{0.0f};
  bool Poll(std::int64_t, engine::InputState& s) override {
    if (!frames.empty()) {
      frames.front()(s);
      frames.pop_front();
    }
    return true;
  }
  void Touch(engine::TouchPhase phase, engine::Vec2 position) {
    frames.emplace_back([phase, position](engine::InputState& s) {
      s.SetTouch({0, phase, position, engine::Vec2(0.0f)});
    });
    at = position;
  }
};

// Runs the game's real data and scenes, with saves and settings sent to a temporary directory so
// that a test starts without earlier progress and leaves none behind.
class LevelMapOfTheGame : public ::testing::Test {
 protected:
  LevelMapOfTheGame() : tmp_(testing_world::MakeTempDir("hopfill-map")) {
    // The directories are set before the settings are reloaded and the loader is built, since both
    // are meant to work from these places.
    engine::Paths::SetDataDir(testing_world::SourceDir() + "/data");
    engine::Paths::SetPersistentDataDir(tmp_ + "/save");
    engine::Paths::SetConfigDir(tmp_ + "/config");
    engine::Settings::Reload();
    hopfill::RegisterGameTypes(registry_);
    world_ = std::make_unique<testing_world::TestWorld>();
    auto finger = std::make_unique<Finger>();
    // The engine takes ownership of the input source on the next line; this plain pointer stays
    // behind for queueing touches and is good only while the world lives.
    finger_ = finger.get();
    E().SetInputSource(std::move(finger));
    loader_ = std::make_unique<engine::DataLoader>(E(), registry_, engine::Paths::DataDir());
    loader_->LoadAllAssets();
    loader_->InstallSceneList();
  }
  ~LevelMapOfTheGame() override {
    world_.reset();
    loader_.reset();
    // Settings are deleted while the overrides still point at the temporary directory, and
    // reloaded once the usual paths are back. Swapping these steps would aim the deletion at the
    // usual location.
    engine::Settings::DeleteAll();
    engine::Paths::ResetOverrides();
    engine::Settings::Reload();
    fs::remove_all(tmp_);
  }

  engine::Engine& E() { return world_->Engine(); }

  // Scene indices run one ahead of level numbers: level 1 is scene 2. Two scenes of the list are
  // not levels, so the last level is SceneCount() - 2. The stored level is set first so that the
  // scene starts with a matching one.
  void Play(int level, int width, int height) {
    hopfill::PreferenceManager::SetCurrentLevel(level);
    E().Input().SetScreenSize(width, height);
    E().LoadSceneNow(level + 1);
    world_->Step(2);
  }
  // Throws with the path in the message, so that a renamed or moved object in the scene data fails
  // the test by name instead of through a null pointer.
  engine::SceneObject& At(const std::string& path) {
    engine::SceneObject* o = E().ActiveScene().FindByPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  LevelMap& Map() { return *At(kMap).GetComponent<LevelMap>(); }
  // The cast is to a reference, so an asset of another type throws instead of giving null.
  hopfill::LevelResults& Results() {
    return dynamic_cast<hopfill::LevelResults&>(loader_->LoadAsset("save/assets/LevelResults.json"));
  }
  // The result is in screen pixels, the same coordinates the finger's touches use.
  engine::UiRect Rect(engine::SceneObject& o) {
    return engine::ScreenRectOf(*o.GetComponent<engine::RectTransform>(), E().Input());
  }
  engine::SceneObject& Cell(int level) { return At(std::string(kMap) + "/Screen/Area/Content/Level" + std::to_string(level)); }

  /// A tap in the middle of the object: down in one frame, up in the next.
  void Tap(engine::SceneObject& o) {
    const engine::UiRect r = Rect(o);
    const engine::Vec2 centre = (r.min + r.max) * 0.5f;
    finger_->Touch(engine::TouchPhase::Began, centre);
    finger_->Touch(engine::TouchPhase::Ended, centre);
    // Two frames play the queued touches and the third lets their effect settle.
    world_->Step(3);
  }
  /// A drag of `pixels` upwards (negative: down) from `from`, in ten moves.
  void Drag(engine::Vec2 from, float pixels) {
    finger_->Touch(engine::TouchPhase::Began, from);
    for (int i = 1; i <= 10; ++i) {
      finger_->Touch(engine::TouchPhase::Moved, from + engine::Vec2(0.0f, pixels * static_cast<float>(i) / 10));
    }
    finger_->Touch(engine::TouchPhase::Ended, finger_->at);
    // One press, ten moves and one release make 12 queued frames, and one more follows. For 150
    // pixels the moves are 15 apart.
    world_->Step(13);
  }
  [[nodiscard]] int LinesWith(const std::string& text) const {
    int n = 0;
    // Adds one per line that contains the text, however often it occurs in that line.
    for (const auto& l : world_->LogLines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  std::string tmp_;
  engine::TypeRegistry registry_;
  std::unique_ptr<testing_world::TestWorld> world_;
  std::unique_ptr<engine::DataLoader> loader_;
  Finger* finger_ = nullptr;
};

TEST_F(LevelMapOfTheGame, OpensFromItsButtonLocksLevelsNotReachedAndLoadsAChosenOneAsRestartDoes) {
  Play(1, 360, 640);
  auto* player = E().FindObjectOfType<hopfill::PlayerController>();
  ASSERT_NE(player, nullptr);
  ASSERT_FALSE(Map().IsOpen());

  Tap(At(std::string(kMap) + "/MapButton"));
  ASSERT_TRUE(Map().IsOpen());
  EXPECT_EQ(Map().Cells().size(), static_cast<std::size_t>(E().SceneCount() - 2)) << "one cell per game scene";
  EXPECT_TRUE(E().Time().HeldFor(LevelMap::kHoldReason)) << "nothing moves behind the map";
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  EXPECT_FALSE(player->doMove) << "a finger on the map slides no ball";
  // Big enough for a finger on the smallest phone screen.
  for (const char* button : {"/MapButton", "/Screen/Header/CloseButton", "/Screen/Area/Content/Level1"}) {
    const engine::Vec2 size = Rect(At(std::string(kMap) + button)).Size();
    EXPECT_GE(std::min(size.x, size.y), 48.0f) << button;
  }
  EXPECT_TRUE(Cell(1).GetComponent<hopfill::LevelMapCell>()->Unlocked());
  EXPECT_FALSE(Cell(2).GetComponent<hopfill::LevelMapCell>()->Unlocked());

  Tap(Cell(2));  // locked: nothing
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 1);
  EXPECT_EQ(E().ActiveSceneIndex(), 2);
  EXPECT_TRUE(Map().IsOpen());

  // The position is noted before the closing tap, to show later that neither this tap nor the
  // earlier ones moved the ball.
  const int x = player->xPosition, y = player->yPosition;
  Tap(At(std::string(kMap) + "/Screen/Header/CloseButton"));
  EXPECT_FALSE(Map().IsOpen());
  EXPECT_FALSE(E().Time().Held()) << "the map's hold is let go, and the tap started the game";
  EXPECT_TRUE(player->doMove);
  // Twenty frames give a slide started by mistake the time to show in the checks that follow.
  world_->Step(20);
  EXPECT_FALSE(player->isMoving) << "the taps on the map's buttons are no swipe";
  EXPECT_EQ(player->xPosition, x);
  EXPECT_EQ(player->yPosition, y);

  // Level 1 is stored as won in 3 moves with 2 stars. Opening the map afterwards must show two
  // filled stars and an empty one, and unlock level 2 but not level 3.
  Results().RecordWin(1, 3, 2);
  Tap(At(std::string(kMap) + "/MapButton"));
  EXPECT_EQ(At(std::string(kMap) + "/Screen/Area/Content/Level1/Stars").GetComponent<engine::Text>()->GetText(),
            "\u2605\u2605\u2606");
  EXPECT_TRUE(Cell(2).GetComponent<hopfill::LevelMapCell>()->Unlocked());
  EXPECT_FALSE(Cell(3).GetComponent<hopfill::LevelMapCell>()->Unlocked());

  Tap(Cell(2));
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 2) << "the stored setting is the level";
  EXPECT_EQ(E().ActiveSceneIndex(), 3) << "level 2's scene, by the scene list's rule";
  EXPECT_FALSE(E().Time().HeldFor(LevelMap::kHoldReason));
  EXPECT_EQ(LinesWith("Event Debug Level Win"), 0);
  EXPECT_EQ(LinesWith("Event Debug Level Fail"), 0);
  EXPECT_EQ(LinesWith("Event Debug Level Start Level_002"), 1);
}

// A phone's back button (Escape) on the open map goes back to the level; the game's quit, read
// after the frame, sees no press of it.
TEST_F(LevelMapOfTheGame, BackOnTheMapClosesItInsteadOfQuitting) {
  Play(1, 360, 640);
  Tap(At(std::string(kMap) + "/MapButton"));
  ASSERT_TRUE(Map().IsOpen());
  finger_->frames.emplace_back([](engine::InputState& in) { in.PressKey(engine::Key::Escape); });
  world_->Step();
  EXPECT_FALSE(Map().IsOpen());
  // Read after the step, at the point where the game's quit would look for the press, so the map
  // must have used it up within the frame.
  EXPECT_FALSE(E().Input().GetKeyDown(engine::Key::Escape)) << "the back press was answered";
  EXPECT_FALSE(E().Time().HeldFor(LevelMap::kHoldReason));

  // With the map shut, the next press is the game's again.
  finger_->frames.emplace_back([](engine::InputState& in) { in.ReleaseKey(engine::Key::Escape); });
  finger_->frames.emplace_back([](engine::InputState& in) { in.PressKey(engine::Key::Escape); });
  world_->Step(2);
  EXPECT_TRUE(E().Input().GetKeyDown(engine::Key::Escape));
}

TEST_F(LevelMapOfTheGame, AMapTallerThanTheScreenScrollsUnderTheFingerAndADragChoosesNothing) {
  Play(1, 360, 640);
  // Wins are stored for levels 1 to SceneCount() - 3, that is, up to the one before the last,
  // which is enough to open the last level too.
  for (int level = 1; level < E().SceneCount() - 2; ++level) Results().RecordWin(level, 5, 1);
  // Set while the map is still closed, so that opening it lays the cells out at this size.
  Map().cellSize = 700;  // one column of cells taller than two screens
  Tap(At(std::string(kMap) + "/MapButton"));
  ASSERT_TRUE(Map().IsOpen());
  ASSERT_EQ(Map().Columns(), 1);
  auto* scroll = At(std::string(kMap) + "/Screen/Area").GetComponent<hopfill::ScrollArea>();
  // The 640-pixel screen shows 1920 canvas units, a third of a pixel each. A drag of 150 pixels
  // should therefore scroll 450 units, and the tolerance of 10 pixels allows 420 to 480.
  const float pixelsPerUnit = 640.0f / 1920.0f;
  EXPECT_EQ(scroll->Scroll(), 0.0f);
  EXPECT_GT(scroll->MaxScroll(), 2 * 1920.0f);

  const engine::UiRect first = Rect(Cell(1));
  Drag((first.min + first.max) * 0.5f, 150.0f);  // starts on an open level's button
  EXPECT_NEAR(scroll->Scroll(), 150.0f / pixelsPerUnit, 10.0f / pixelsPerUnit)
      << "the content follows the finger (less the drag threshold, at most)";
  EXPECT_EQ(E().ActiveSceneIndex(), 2) << "a drag is no tap: no level was chosen";
  EXPECT_TRUE(Map().IsOpen());

  // 400 pixels downwards are 1200 units, far more than the 450 or so scrolled up to now, so the
  // scroll has to stop at 0 on its own.
  Drag({180.0f, 300.0f}, -400.0f);
  EXPECT_EQ(scroll->Scroll(), 0.0f) << "no further than the top";
  // Drags until one no longer moves the content, so the loop needs no knowledge of how many levels
  // there are. Starting from -1 lets the first pass run at scroll 0.
  for (float before = -1; scroll->Scroll() > before;) {
    before = scroll->Scroll();
    Drag({180.0f, 100.0f}, 500.0f);
  }
  EXPECT_EQ(scroll->Scroll(), scroll->MaxScroll()) << "no further than the bottom";
  const engine::UiRect last = Rect(Cell(E().SceneCount() - 2));
  EXPECT_GE(last.min.y, 0.0f) << "the last level is on screen";
  EXPECT_LE(last.max.y, Rect(At(std::string(kMap) + "/Screen/Area")).max.y);

  Tap(Cell(E().SceneCount() - 2));  // the last level, open once the one before is won
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), E().SceneCount() - 2);
}

TEST_F(LevelMapOfTheGame, AWinIsRatedOnTheWonPanel) {
  Play(1, 540, 960);
  // Only the ball decides here: the characters stand, and the game has started.
  for (auto* p : E().FindObjectsOfType<hopfill::RecordedPlayer>()) p->SetEnabled(false);
  hopfill::EventManager::GameStartEvent();
  std::ifstream in(testing_world::SourceDir() + "/data/levels/level01/solution.json");
  const nlohmann::json solution = nlohmann::json::parse(in);
  int slides = 0;
  // Replays the level's stored solution, one slide per key pressed; a frame that lists no keys
  // falls back to an empty array and is passed over.
  for (const auto& frame : solution["frames"]) {
    for (const auto& key : frame.value("keys_down", nlohmann::json::array())) {
      world_->TapKey(*engine::KeyFromName(key.get<std::string>()));
      // Forty frames give each slide time to finish before the next key, so that the number of
      // keys matches the moves the game counts.
      world_->Step(40);
      ++slides;
    }
  }
  const auto* goal = E().FindObjectOfType<hopfill::LevelGoal>();
  ASSERT_EQ(goal->State(), hopfill::LevelGoalState::won);
  ASSERT_GT(goal->Par(), 0);
  // The stars come from the game's own rule, so this test checks that the result is stored and
  // shown, not where the rule puts its limits.
  const std::int32_t stars = hopfill::StarsForMoves(slides, goal->Par());
  // Checked ahead of the long wait below, so the result has to be stored without waiting for the
  // panel.
  EXPECT_EQ(Results().Best(1), (hopfill::LevelResult{slides, stars})) << "kept as soon as it is won";

  world_->Step(120);  // the goal's pause, and the panel shows
  const std::string best = "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/WinPanel/Best";
  EXPECT_EQ(At(best).GetComponent<engine::Text>()->GetText(),
            "Par: " + std::to_string(goal->Par()) + "   " + hopfill::StarsText(stars));
}

}  // namespace
