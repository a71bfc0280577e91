/*
 * Registers the saved level results and the components that show them: the won result, the scroll
 * area, the map and its cells. Members set by the scene's author are bound by pointer under their
 * field names. State that the game works out while running is exposed through read-only getters,
 * so a dump shows it but authored data does not set it.
 */
#include "game/progress/progress_types.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/flow/level_goal.hpp"
#include "game/flow/move_counter.hpp"
#include "game/progress/level_map.hpp"
#include "game/progress/level_results.hpp"
#include "game/progress/scroll_area.hpp"
#include "game/progress/won_result.hpp"
#include "game/ui/level_result_panel.hpp"

namespace hopfill {

void RegisterProgressTypes(engine::TypeRegistry& r) {
  // The results come from the save file only; the dump shows them.
  r.RegisterAsset<LevelResults>("LevelResults")
      .ReadOnly("levels", [](const LevelResults& results, engine::WriteContext&) {
        engine::Json levels = engine::Json::array();
        // The map is ordered by level, so entries come out rising: a three-star win of level 2 in
        // 14 slides gives level 2, moves 14, stars 3. Levels not won yet have no entry.
        for (const auto& [level, result] : results.All()) {
          levels.push_back({{"level", level}, {"moves", result.moves}, {"stars", result.stars}});
        }
        return levels;
      });

  r.RegisterComponent<WonResult>("WonResult")
      .Field("results", &WonResult::results)
      .Field("panel", &WonResult::panel)
      .Field("label", &WonResult::label)
      .Field("goal", &WonResult::goal)
      .Field("moves", &WonResult::moves)
      .ReadOnly("recorded", [](const WonResult& w, engine::WriteContext&) {
        return engine::Json(w.Recorded());
      })
      .ReadOnly("stars", [](const WonResult& w, engine::WriteContext&) {
        return engine::Json(w.Stars());
      })
      .ReadOnly("text", [](const WonResult& w, engine::WriteContext&) {
        return engine::Json(w.Text());
      });

  r.RegisterComponent<ScrollArea>("ScrollArea")
      .Field("content", &ScrollArea::content)
      .ReadOnly("scroll", [](const ScrollArea& s, engine::WriteContext&) {
        return engine::Json(s.Scroll());
      });

  r.RegisterComponent<LevelMapCell>("LevelMapCell")
      .Field("numberLabel", &LevelMapCell::numberLabel)
      .Field("starsLabel", &LevelMapCell::starsLabel)
      .Field("lockedColor", &LevelMapCell::lockedColor)
      .Field("openColor", &LevelMapCell::openColor)
      .Field("currentColor", &LevelMapCell::currentColor)
      .Field("lockedNumberColor", &LevelMapCell::lockedNumberColor)
      .ReadOnly("level", [](const LevelMapCell& c, engine::WriteContext&) {
        // 0 until the map first calls Show on the cell; shown cells count from 1.
        return engine::Json(c.Level());
      })
      .ReadOnly("unlocked", [](const LevelMapCell& c, engine::WriteContext&) {
        // As of the last Show, which runs when the map opens. Choosing a level makes the buttons
        // unpressable but leaves this value as it was.
        return engine::Json(c.Unlocked());
      });

  // Without a screen the map does not open, and without results only level 1 is shown as unlocked.
  // Layout takes a maxColumns below 1 as 1; with the default sizes an area 1000 units wide fits
  // floor((1000 - 36) / 256) = 3 columns.
  r.RegisterComponent<LevelMap>("LevelMap")
      .Field("openButton", &LevelMap::openButton)
      .Field("closeButton", &LevelMap::closeButton)
      .Field("screen", &LevelMap::screen)
      .Field("scroll", &LevelMap::scroll)
      .Field("cellTemplate", &LevelMap::cellTemplate)
      .Field("results", &LevelMap::results)
      .Field("cellSize", &LevelMap::cellSize)
      .Field("spacing", &LevelMap::spacing)
      .Field("maxColumns", &LevelMap::maxColumns)
      .ReadOnly("isOpen", [](const LevelMap& m, engine::WriteContext&) {
        // Stays true after a level is chosen, until the map is closed or disabled.
        return engine::Json(m.IsOpen());
      });
}

}  // namespace hopfill
