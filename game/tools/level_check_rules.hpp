#pragma once
// The rules a built game scene must follow, for the level checker (level_check.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/type_registry.hpp"

namespace hopfill {

class MapGeneration;
class TileManager;
class RecordedPlayer;
class FakeFill;
class ScanlineFill;
class LevelGoal;

class SceneRules {
 public:
  /// The board as the map builds it, for the rules that follow the ball or a character.
  struct Board {
    int width = 0;
    int height = 0;
    std::vector<std::optional<std::int32_t>> kinds;  // [x * height + y]; nullopt: a hole
    std::optional<std::pair<int, int>> start;         // the first red tile, where the ball starts
    [[nodiscard]] bool Contains(int x, int y) const {
      return x >= 0 && y >= 0 && x < width && y < height;
    }
    /// Where [x, y] (on the board) is in `kinds`, and in any other array of the board's cells.
    [[nodiscard]] std::size_t Index(int x, int y) const {
      return static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
             static_cast<std::size_t>(y);
    }
    [[nodiscard]] std::optional<std::int32_t> KindAt(int x, int y) const {
      if (!Contains(x, y)) return std::nullopt;
      return kinds[Index(x, y)];
    }
    /// Whether the ball may enter [x, y]: on the board, a tile, not a wall.
    [[nodiscard]] bool Enterable(int x, int y) const;
  };

  /// `file`, `text` and `doc`: the scene file the active scene of `engine` was built from.
  SceneRules(engine::Engine& engine, engine::DataLoader& loader, std::string file, std::string text,
             engine::Json doc);

  void Run();
  /// The problems found, one line each.
  [[nodiscard]] std::vector<std::string> TakeLines() { return std::move(lines_); }

 private:
  void CheckBoard(const MapGeneration& builder, const TileManager* registry, Board& board);
  /// The export writes each kind on the map through the registry's palette.
  void CheckExport(const TileManager& registry, const Board& board);
  /// A goal the ball can come to rest on after a slide.
  void CheckGoal(const LevelGoal& goal, const Board& board);
  void CheckCharacter(const RecordedPlayer& p, const MapGeneration& builder,
                      const TileManager* registry, const Board& board);
  void CheckRoute(const RecordedPlayer& p, const Board& board);
  void CheckPreview(const FakeFill& f, const MapGeneration& builder, const Board& board);
  void CheckAnalyser(const ScanlineFill& s, const Board& board);

  /// Reports `message` at the field `field` of `c` (with `sub`, a pointer below it), or at the
  /// nearest enclosing value the scene file has.
  void Report(const engine::Component& c, const std::string& field, const std::string& sub,
              const std::string& message);
  void ReportScene(const std::string& message);
  [[nodiscard]] std::string ComponentPointer(const engine::Component& c) const;
  [[nodiscard]] std::string ImageName(const engine::Texture* image) const;

  engine::Engine& engine_;
  engine::DataLoader& loader_;
  std::string file_;
  std::string text_;
  engine::Json doc_;
  std::vector<std::string> lines_;
};

}  // namespace hopfill
