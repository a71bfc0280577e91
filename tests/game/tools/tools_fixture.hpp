#pragma once
// The level-design tools on a BoardWorld: an analyser whose image is the board's own map, a fill
// preview, and the markers a pass leaves in the scene.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/tools/fake_fill.hpp"
#include "game/tools/scanline_fill.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace tools_test {

using ColorID = hopfill::MapGeneration::ColorID;

class ToolsWorld : public board_test::BoardWorld {
 public:
  explicit ToolsWorld(double frameSeconds = 1.0 / 60.0) : BoardWorld(frameSeconds) {}

  /// A board of `rows` with an analyser of the same image checking `checked`; built and started.
  hopfill::ScanlineFill& BuildAnalysed(const std::vector<std::string>& rows, ColorID checked) {
    AddBoard(board_test::MapImage(rows));
    engine::SceneObject& o = Engine().CreateObject("Analyser");
    analyser = &o.AddComponent<hopfill::ScanlineFill>();
    analyser->tileSetSprite = board_test::MapImage(rows);
    analyser->colors = hopfill::DefaultRegistryPalette();
    analyser->colorIDToCheckEnum = checked;
    Step();
    return *analyser;
  }

  /// Ticks `fill` as a data-file edit or the inspector does.
  void TickFill() {
    analyser->fill = true;
    Engine().NotifyAuthoringChange(*analyser);
  }

  /// The names of the markers in the scene ("0Tile 2 1  2"), sorted.
  [[nodiscard]] std::multiset<std::string> Markers() const {
    std::multiset<std::string> out;
    for (engine::SceneObject* o : const_cast<ToolsWorld*>(this)->Engine().ActiveScene().AllObjectsInHierarchyOrder()) {
      if (o->Name().find("Tile ") != std::string::npos) out.insert(o->Name());
    }
    return out;
  }

  hopfill::ScanlineFill* analyser = nullptr;
};

}  // namespace tools_test
