#pragma once
// The level map: a button of the in-game interface opens a screen with one cell per game scene of
// the list (level 1 to the last), each with its number and the stars of its best result. Level 1
// is always open, a later one once the level before it is won; a locked cell takes no press.
// Choosing an open level stores it as the current level and reloads through the scene system,
// as the Restart button does (so no level event and no analytics line): the level's scene is the
// one the scene list's rule gives for it.
//
// While the map is shown the game stands: the sliding player takes no keys or swipes (the map
// is dragged with the same finger) and game time is held (a hold of its own, so no character
// moves or claims behind it, and no other hold or time scale is touched); closing it gives both
// back. The cells are laid out for the screen as it is: as many columns as fit (up to maxColumns), the map
// scrolling when its rows are taller than the screen, and laid out again when the screen turns.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "game/progress/level_results.hpp"

namespace engine {
class Button;
class Text;
class Image;
}  // namespace engine

namespace hopfill {

class LevelGoal;
class LevelMap;
class PlayerController;
class ScrollArea;

/// One level of the map: a button with the level's number and its stars.
class LevelMapCell : public engine::Component {
 public:
  engine::Ref<engine::Text> numberLabel;
  engine::Ref<engine::Text> starsLabel;
  engine::Color lockedColor{0.2f, 0.22f, 0.28f, 1.0f};
  engine::Color openColor{0.25f, 0.36f, 0.62f, 1.0f};
  engine::Color currentColor{0.36f, 0.52f, 0.9f, 1.0f};  // the level being played
  engine::Color lockedNumberColor{0.45f, 0.47f, 0.55f, 1.0f};

  [[nodiscard]] std::int32_t Level() const { return level_; }
  [[nodiscard]] bool Unlocked() const { return unlocked_; }

  /// Shows `level`: open or locked, its best (none: not won yet), and whether it is played now.
  void Show(LevelMap& map, std::int32_t level, bool unlocked, const std::optional<LevelResult>& best,
            bool current);
  /// Chooses its level on the map (a press of its button).
  void Choose();

 private:
  engine::Ref<LevelMap> map_;
  std::int32_t level_ = 0;
  bool unlocked_ = false;
};

class LevelMap : public engine::Component {
 public:
  /// The reason the map holds game time under (engine/core/time.hpp).
  static constexpr const char* kHoldReason = "the level map";

  engine::Ref<engine::Button> openButton;   // opens the map
  engine::Ref<engine::Button> closeButton;  // closes it
  engine::Ref<engine::SceneObject> screen;  // the map's screen; hidden while the map is closed
  engine::Ref<ScrollArea> scroll;           // the area the cells scroll in; its content holds them
  std::shared_ptr<const engine::ObjectTemplate> cellTemplate;  // carries a LevelMapCell
  engine::Ref<LevelResults> results;        // the results save: stars and what is open
  float cellSize = 220.0f;                  // = 220; a cell's side, canvas units
  float spacing = 36.0f;                    // = 36; between cells and around them
  std::int32_t maxColumns = 8;              // = 8

  [[nodiscard]] bool IsOpen() const { return open_; }
  /// The number of levels: the game scenes of the list.
  [[nodiscard]] static std::int32_t LevelCount();
  /// The cells, level 1 first; empty until the map was first opened.
  [[nodiscard]] const std::vector<engine::Ref<LevelMapCell>>& Cells() const { return cells_; }
  [[nodiscard]] std::int32_t Columns() const { return columns_; }

  void Open();
  void Close();
  /// Plays `level` when it is open: stores it as the current level and reloads.
  void Choose(std::int32_t level);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  void BuildCells();
  void Refresh();
  void Layout();
  void HoldTime();
  void ReleaseGame();
  void ReleaseTime();
  [[nodiscard]] bool Decided() const;

  bool open_ = false;
  std::vector<engine::Ref<LevelMapCell>> cells_;
  std::int32_t columns_ = 0;
  std::pair<int, int> laidOutFor_{0, 0};  // the screen size of the last layout
  engine::Ref<LevelGoal> goal_;  // the scene's goal, if it has one
  std::vector<engine::Ref<PlayerController>> heldPlayers_;
  bool playersHeldPending_ = false;  // opened this frame: the players are held at its end
};

}  // namespace hopfill
