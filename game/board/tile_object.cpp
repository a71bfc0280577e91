/*
 * Keeps a tile's look, its latestID and the grids' copies of that ID in step. SetColor and
 * JumpColor both go through SetLatestID, which writes the field and then the copy in each
 * remembered cell. When the tile goes, LeaveGrids makes those grids drop their pointers to it. The
 * hop itself is only tweens on the model and the renderer.
 */
#include "game/board/tile_object.hpp"

#include <unordered_map>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/game_sounds.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile.hpp"

namespace hopfill {

namespace {
struct Cell {
  TileObjectGrid* grid;
  std::size_t index;
};

// The cells beyond the first of the tiles that sit in several grids (tools and tests make such).
std::unordered_map<const TileObject*, std::vector<Cell>>& MoreCells() {
  // Keyed by address, so an entry must not outlive its tile: a later TileObject at the same
  // address would inherit foreign cells.
  static std::unordered_map<const TileObject*, std::vector<Cell>> more;
  return more;
}

// The first equal entry wins: if entries 1 and 4 hold the same colour, showing either records 1. A
// missing builder also gives 0, which cannot be told from a real entry 0.
std::int32_t LatestIdOf(const engine::Color& c) {
  const MapGeneration* builder = MapGeneration::Instance.Get();
  return builder ? FirstIndexOf(builder->colors, c) : 0;
}
}  // namespace

TileObject::~TileObject() { LeaveGrids(); }

void TileObject::OnDestroy() { LeaveGrids(); }

void TileObject::RememberCell(TileObjectGrid* grid, std::size_t index) {
  if (!cellGrid_) {
    cellGrid_ = grid;
    cellIndex_ = static_cast<std::uint32_t>(index);
  } else {
    MoreCells()[this].push_back({grid, index});
    inMoreGrids_ = 1;
  }
}

void TileObject::ForgetCell(const TileObjectGrid* grid, std::size_t index) {
  auto more = inMoreGrids_ ? MoreCells().find(this) : MoreCells().end();
  if (cellGrid_ == grid && cellIndex_ == index) {
    cellGrid_ = nullptr;
    cellIndex_ = 0;
    // With cells A, B and C, A sits in the fields and B and C in the table; forgetting A moves C
    // into the fields and leaves B. An empty cellGrid_ thus means the table has nothing either, as
    // RememberCell and SetLatestID expect.
    if (more != MoreCells().end() && !more->second.empty()) {
      cellGrid_ = more->second.back().grid;
      cellIndex_ = static_cast<std::uint32_t>(more->second.back().index);
      more->second.pop_back();
    }
  } else if (more != MoreCells().end()) {
    std::erase_if(more->second, [&](const Cell& c) { return c.grid == grid && c.index == index; });
  }
  if (more != MoreCells().end() && more->second.empty()) {
    MoreCells().erase(more);
    inMoreGrids_ = 0;
  }
}

// Runs from OnDestroy and again from the destructor; the fields cleared at the end turn the second
// run into a no-op.
void TileObject::LeaveGrids() {
  if (cellGrid_) cellGrid_->Forget(cellIndex_, this);
  if (inMoreGrids_) {
    if (auto more = MoreCells().find(this); more != MoreCells().end()) {
      for (const Cell& c : more->second) c.grid->Forget(c.index, this);
      MoreCells().erase(more);
    }
    inMoreGrids_ = 0;
  }
  cellGrid_ = nullptr;
  cellIndex_ = 0;
}

void TileObject::SetLatestID(std::int32_t id) {
  latestID = id;
  if (cellGrid_) cellGrid_->SetLatest(cellIndex_, id);
  if (inMoreGrids_) {
    for (const Cell& c : MoreCells()[this]) c.grid->SetLatest(c.index, id);
  }
}

void TileObject::SetColor(const engine::Color& color) {
  if (rend) rend->GetMaterial(0).color = color;
  SetLatestID(LatestIdOf(color));
}

void TileObject::SetModel() {
  if (!models.empty() && models[0]) models[0]->SetActive(false);
  if (models.size() > 1 && models[1]) models[1]->SetActive(true);
}

engine::Color TileObject::ShownColor() const {
  if (!rend) return engine::Color::White();
  const engine::Material* m = rend->MaterialAt(0);
  return m ? m->color : engine::Color::White();
}

void TileObject::JumpColor(const engine::Color& color) {
  // Set before the hop starts, so a fill reading latestID mid-hop already gets the target colour
  // while the renderer is still blending.
  SetLatestID(LatestIdOf(color));
  StartHop(color);
}

void TileObject::StartHop(const engine::Color& color) {
  using engine::Ease;
  using engine::Tween;
  sounds::TileHop();
  if (engine::SceneObject* model = !models.empty() ? models[0].Get() : nullptr) {
    engine::Transform& m = model->Transform();
    // The follow-ups start from wherever the model is when the first half ends, so hops started
    // on top of each other stack instead of snapping back.
    const engine::Ref<engine::Transform> target = m;
    // From height 0 this aims at 0.3; the follow-up then reads the height reached and aims 0.3
    // below it, back at 0.
    Tween::Move(m, m.Position() + engine::Vec3(0.0f, kRise, 0.0f), kHalfHop)
        .SetEase(Ease::OutQuad)
        .OnComplete([target] {
          if (!target) return;
          Tween::Move(*target, target->Position() - engine::Vec3(0.0f, kRise, 0.0f), kHalfHop)
              .SetEase(Ease::InQuad);
        });
    Tween::Scale(m, 1.0f, kHalfHop).SetEase(Ease::OutQuad).OnComplete([target] {
      if (target) Tween::Scale(*target, kSettleScale, kHalfHop).SetEase(Ease::InQuad);
    });
    Tween::Rotate(m, engine::Vec3(0.0f, 0.0f, -180.0f), kHop)
        .SetEase(Ease::OutQuad)
        .OnComplete([target] {
          if (target) target->SetLocalRotation(engine::QuatIdentity());
        });
  }
  if (rend) Tween::Color(*rend, color, kHop).SetEase(Ease::OutQuad);
}

}  // namespace hopfill

