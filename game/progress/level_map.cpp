#include "game/progress/level_map.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/flow/level_goal.hpp"
#include "game/flow/scene_system.hpp"
#include "game/movers/player_controller.hpp"
#include "game/progress/scroll_area.hpp"
#include "game/progress/star_rule.hpp"
#include "game/progress/won_result.hpp"
#include "game/save/resource.hpp"

namespace hopfill {

// ---- LevelMapCell -------------------------------------------------------------------------------

void LevelMapCell::Show(LevelMap& map, std::int32_t level, bool unlocked,
                        const std::optional<LevelResult>& best, bool current) {
  map_ = map;
  level_ = level;
  unlocked_ = unlocked;
  if (auto* button = GetComponent<engine::Button>()) button->SetInteractable(unlocked);
  if (auto* image = GetComponent<engine::Image>()) {
    image->SetColor(!unlocked ? lockedColor : current ? currentColor : openColor);
  }
  if (numberLabel) {
    numberLabel->SetText(std::to_string(level));
    numberLabel->SetColor(unlocked ? engine::Color::White() : lockedNumberColor);
  }
  if (starsLabel) {
    // A win of a level without a known par is a tick: it opened the next level all the same.
    std::string stars = "\u2606\u2606\u2606";
    if (!unlocked) {
      stars.clear();
    } else if (best) {
      stars = best->stars > 0 ? StarsText(best->stars) : "\u2713";
    }
    starsLabel->SetText(std::move(stars));
  }
}

void LevelMapCell::Choose() {
  if (map_ && unlocked_) map_->Choose(level_);
}

// ---- LevelMap -----------------------------------------------------------------------------------

std::int32_t LevelMap::LevelCount() {
  return std::max(0, engine::Engine::Current().SceneCount() - 2);
}

void LevelMap::OnCreate() {
  if (openButton) openButton->OnClick().AddListener(*this, &LevelMap::Open);
  if (closeButton) closeButton->OnClick().AddListener(*this, &LevelMap::Close);
  if (screen) screen->SetActive(false);
}

void LevelMap::OnDisable() {
  // The time scale outlives the scene: whatever takes the map away gives it back.
  if (open_) ReleaseGame();
  open_ = false;
}

void LevelMap::Open() {
  if (open_ || !screen) return;
  open_ = true;
  HoldTime();
  // The players are held at the end of the frame: the press that opened the map is let go in
  // this frame, and a player must see it let go as a tap, or it would keep following that press
  // and take the next pointer position after the map as a swipe.
  playersHeldPending_ = true;
  if (cells_.empty()) BuildCells();
  Refresh();
  screen->SetActive(true);
  Layout();
  // The level being played in view: its row near the middle of the area.
  const std::int32_t current = MapLevelOfScene(engine::Engine::Current().ActiveSceneIndex());
  if (scroll && columns_ > 0 && current > 0) {
    const auto* area = scroll->GetComponent<engine::RectTransform>();
    const engine::InputState& in = engine::Engine::Current().Input();
    const float view = area ? engine::LayoutOf(*area, in.ScreenWidth(), in.ScreenHeight()).rect.Size().y : 0;
    const float row = static_cast<float>((current - 1) / columns_);
    scroll->ScrollTo(spacing + row * (cellSize + spacing) - (view - cellSize) / 2);
  }
}

void LevelMap::Close() {
  if (!open_) return;
  open_ = false;
  if (screen) screen->SetActive(false);
  ReleaseGame();
}

void LevelMap::Choose(std::int32_t level) {
  if (level < 1 || level > LevelCount()) return;
  if (results && !results->IsOpen(level)) return;
  SceneSystem* flow = SceneSystem::instance.Get();
  if (!flow) {
    engine::Log::Warning("LevelMap on {}: no scene system to load level {}", Transform().Path(), level);
    return;
  }
  PreferenceManager::SetCurrentLevel(level);
  // The map stays up until the level's scene replaces this one, taking no second choice; the
  // time scale is given back now, as the load may wait for game time (an interstitial pause).
  for (const auto& cell : cells_) {
    if (auto* button = cell ? cell->GetComponent<engine::Button>() : nullptr) button->SetInteractable(false);
  }
  ReleaseTime();
  flow->RestartGame();
}

void LevelMap::BuildCells() {
  if (!cellTemplate || !cellTemplate->build || !scroll || !scroll->content) {
    engine::Log::Warning("LevelMap on {}: no cell template or scroll content to show levels in",
                         Transform().Path());
    return;
  }
  engine::Engine& e = engine::Engine::Current();
  const std::int32_t count = LevelCount();
  for (std::int32_t level = 1; level <= count; ++level) {
    engine::SceneObject& o =
        e.Instantiate(*cellTemplate, engine::Vec3(0.0f), engine::QuatIdentity(),
                      &scroll->content->Transform());
    o.SetName("Level" + std::to_string(level));
    auto* cell = o.GetComponent<LevelMapCell>();
    auto* button = o.GetComponent<engine::Button>();
    if (!cell || !button) {
      engine::Log::Warning("LevelMap on {}: the cell template has no LevelMapCell and Button",
                           Transform().Path());
      e.Destroy(o);
      return;
    }
    button->OnClick().AddListener(*cell, &LevelMapCell::Choose);
    cells_.emplace_back(*cell);
  }
}

void LevelMap::Refresh() {
  const std::int32_t current = MapLevelOfScene(engine::Engine::Current().ActiveSceneIndex());
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (!cells_[i]) continue;
    const auto level = static_cast<std::int32_t>(i + 1);
    const bool unlocked = results ? results->IsOpen(level) : level == 1;
    cells_[i]->Show(*this, level, unlocked, results ? results->Best(level) : std::nullopt,
                    level == current);
  }
}

void LevelMap::Layout() {
  if (!scroll || !scroll->content) return;
  const engine::InputState& in = engine::Engine::Current().Input();
  laidOutFor_ = {in.ScreenWidth(), in.ScreenHeight()};
  const auto* area = scroll->GetComponent<engine::RectTransform>();
  if (!area) return;
  const float width = engine::LayoutOf(*area, in.ScreenWidth(), in.ScreenHeight()).rect.Size().x;
  const float pitch = cellSize + spacing;
  columns_ = std::clamp(static_cast<std::int32_t>(std::floor((width - spacing) / pitch)), 1,
                        std::max(1, maxColumns));
  const auto count = static_cast<std::int32_t>(cells_.size());
  const std::int32_t rows = (count + columns_ - 1) / columns_;
  engine::RectTransform& content = *scroll->content;
  content.SetAnchorMin({0.0f, 1.0f});
  content.SetAnchorMax({1.0f, 1.0f});
  content.SetPivot({0.5f, 1.0f});
  content.SetSizeDelta({0.0f, spacing + static_cast<float>(rows) * pitch});
  for (std::int32_t i = 0; i < count; ++i) {
    auto* rect = cells_[static_cast<std::size_t>(i)]
                     ? cells_[static_cast<std::size_t>(i)]->GetComponent<engine::RectTransform>()
                     : nullptr;
    if (!rect) continue;
    const float column = static_cast<float>(i % columns_) - static_cast<float>(columns_ - 1) / 2;
    rect->SetAnchorMin({0.5f, 1.0f});
    rect->SetAnchorMax({0.5f, 1.0f});
    rect->SetPivot({0.5f, 1.0f});
    rect->SetSizeDelta({cellSize, cellSize});
    rect->SetAnchoredPosition(
        {column * pitch, -(spacing + static_cast<float>(i / columns_) * pitch)});
  }
  scroll->ScrollTo(scroll->Scroll());  // a shorter list or a taller screen scrolls less far
}

void LevelMap::OnStart() {
  // The scene's goal is authored with it: looked up once, not on every frame.
  goal_ = engine::Engine::Current().FindObjectOfType<LevelGoal>();
}

bool LevelMap::Decided() const { return goal_ && goal_->State() != LevelGoalState::playing; }

void LevelMap::OnUpdate() {
  if (!open_) return;
  engine::InputState& in = engine::Engine::Current().Input();
  // Escape, a phone's back button, goes back from the map to the level rather than out of the game.
  if (in.GetKeyDown(engine::Key::Escape)) {
    in.TakeKeyDown(engine::Key::Escape);
    Close();
    return;
  }
  if (laidOutFor_ != std::pair<int, int>{in.ScreenWidth(), in.ScreenHeight()}) Layout();
}

void LevelMap::OnLateUpdate() {
  if (!open_ || !playersHeldPending_) return;
  playersHeldPending_ = false;
  heldPlayers_.clear();
  for (PlayerController* p : engine::Engine::Current().FindObjectsOfType<PlayerController>()) {
    if (!p->doMove) continue;
    p->doMove = false;
    heldPlayers_.emplace_back(*p);
  }
}

void LevelMap::HoldTime() { engine::Time::HoldGameTime(kHoldReason); }

void LevelMap::ReleaseGame() {
  // A level decided meanwhile keeps its player still, as its goal left it.
  const bool decided = Decided();
  for (auto& p : heldPlayers_) {
    if (p && !decided) p->doMove = true;
  }
  heldPlayers_.clear();
  playersHeldPending_ = false;
  ReleaseTime();
}

void LevelMap::ReleaseTime() {
  // Only the map's own hold: the pre-game screen's, or the social SDK's scale, stay theirs.
  engine::Time::ReleaseGameTime(kHoldReason);
}

}  // namespace hopfill
