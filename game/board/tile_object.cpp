#include "game/board/tile_object.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile.hpp"

namespace hopfill {

namespace {
std::int32_t LatestIdOf(const engine::Color& c) {
  const MapGeneration* builder = MapGeneration::Instance.Get();
  return builder ? FirstIndexOf(builder->colors, c) : 0;
}
}  // namespace

TileObject::~TileObject() { LeaveGrids(); }

void TileObject::OnDestroy() { LeaveGrids(); }

void TileObject::RememberCell(TileObjectGrid* grid, std::size_t index) {
  if (!cell_.grid) {
    cell_ = {grid, index};
  } else {
    if (!moreCells_) moreCells_ = std::make_unique<std::vector<Cell>>();
    moreCells_->push_back({grid, index});
  }
}

void TileObject::ForgetCell(const TileObjectGrid* grid, std::size_t index) {
  if (cell_.grid == grid && cell_.index == index) {
    cell_ = {};
    if (moreCells_ && !moreCells_->empty()) {
      cell_ = moreCells_->back();
      moreCells_->pop_back();
    }
    return;
  }
  if (moreCells_) {
    std::erase_if(*moreCells_, [&](const Cell& c) { return c.grid == grid && c.index == index; });
  }
}

void TileObject::LeaveGrids() {
  if (cell_.grid) cell_.grid->Forget(cell_.index, this);
  if (moreCells_) {
    for (const Cell& c : *moreCells_) c.grid->Forget(c.index, this);
  }
  cell_ = {};
  moreCells_.reset();
}

void TileObject::SetLatestID(std::int32_t id) {
  latestID = id;
  if (cell_.grid) cell_.grid->SetLatest(cell_.index, id);
  if (moreCells_) {
    for (const Cell& c : *moreCells_) c.grid->SetLatest(c.index, id);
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
  SetLatestID(LatestIdOf(color));
  StartHop(color);
}

void TileObject::StartHop(const engine::Color& color) {
  using engine::Ease;
  using engine::Tween;
  if (engine::SceneObject* model = !models.empty() ? models[0].Get() : nullptr) {
    engine::Transform& m = model->Transform();
    // The follow-ups start from wherever the model is when the first half ends, so hops started
    // on top of each other stack instead of snapping back.
    const engine::Ref<engine::Transform> target = m;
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

