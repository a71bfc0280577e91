/*
 * Registers the two level-design tools with the type registry, which ties names to members so that
 * scenes can set them and dumps can show them. Settings go in as fields or properties, while
 * results of a run are read-only and pass through small lambdas that turn them into JSON. The
 * helpers ahead of the registration shorten tile and object lists to cells and paths.
 */
#include "game/tools/tool_types.hpp"

#include "game/board/board_types.hpp"
#include "game/tools/fake_fill.hpp"
#include "game/tools/scanline_fill.hpp"

namespace hopfill {

namespace {

// A list of tiles is dumped as their cells, [[x, y], ...]; nothing reads it from a file.
engine::Json DumpTiles(const std::vector<std::shared_ptr<Tile>>& tiles) {
  engine::Json out = engine::Json::array();
  for (const auto& t : tiles) {
    // Null entries are dropped, so the array can be shorter than the list: (2, 5), null, (3, 1)
    // becomes [[2, 5], [3, 1]].
    if (t) out.push_back(engine::Json::array({t->X, t->Y}));
  }
  return out;
}

engine::Json DumpObjects(const std::vector<engine::Ref<engine::SceneObject>>& objects) {
  engine::Json out = engine::Json::array();
  for (const auto& o : objects) {
    // A reference that yields no object is left out instead of being written as null.
    if (const engine::SceneObject* so = o.Get()) out.push_back(so->Transform().Path());
  }
  return out;
}

}  // namespace

void RegisterToolTypes(engine::TypeRegistry& r) {
  // Each MaxImagePixels belongs to the texture field just before it, so the two must move
  // together.
  r.RegisterComponent<ScanlineFill>("ScanlineFill")
      .Field("tileSetSprite", &ScanlineFill::tileSetSprite)
      .MaxImagePixels(kMaxBoardCells)  // the board's image: a pixel per tile
      .Field("generatedTexture", &ScanlineFill::generatedTexture)
      .MaxImagePixels(kMaxBoardCells)
      .Field("colorIDToCheckEnum", &ScanlineFill::colorIDToCheckEnum)
      .ReadOnly("colorIDToCheck",
                [](const ScanlineFill& s, engine::WriteContext&) { return engine::Json(s.ColorIDToCheck()); })
      .ReadOnly("coloredTiles",
                [](const ScanlineFill& s, engine::WriteContext&) { return DumpTiles(s.coloredTiles); })
      .ReadOnly("newAddedColoredTiles",
                [](const ScanlineFill& s, engine::WriteContext&) {
                  return DumpTiles(s.newAddedColoredTiles);
                })
      .ReadOnly("tiles",
                [](const ScanlineFill& s, engine::WriteContext&) { return DumpTileGrid(s.tiles.get()); })
      .Field("colors", &ScanlineFill::colors)
      .ReadOnly("width", [](const ScanlineFill& s, engine::WriteContext&) { return engine::Json(s.Width()); })
      .ReadOnly("height", [](const ScanlineFill& s, engine::WriteContext&) { return engine::Json(s.Height()); })
      .Field("fill", &ScanlineFill::fill)
      .ReadOnly("neighborCount",
                [](const ScanlineFill& s, engine::WriteContext&) { return engine::Json(s.NeighborCount()); })
      .ReadOnly("newAddedObjects", [](const ScanlineFill& s, engine::WriteContext&) {
        return DumpObjects(s.newAddedObjects);
      });

  // The two fill lists go through a getter and a setter rather than a member pointer; checkedTiles
  // is written as a count, not as its cells.
  r.RegisterComponent<FakeFill>("FakeFill")
      .Field("doFill", &FakeFill::doFill)
      .Property("fillIDs", &FakeFill::FillIDs, &FakeFill::SetFillIDs)
      .Property("fillPoses", &FakeFill::FillPoses, &FakeFill::SetFillPoses)
      .ReadOnly("checkedTiles",
                [](const FakeFill& f, engine::WriteContext&) { return engine::Json(f.CheckedTiles().Count()); })
      .ReadOnly("tileManager", [](const FakeFill& f, engine::WriteContext&) {
        const TileManager* m = f.Registry();
        // Both branches are wrapped in Json because the conditional needs one common type.
        return m ? engine::Json(m->Object().Transform().Path()) : engine::Json(nullptr);
      });
}

}  // namespace hopfill
