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

void TileObject::RememberCell(std::weak_ptr<TileObjectGrid> grid, const TileObjectGrid* raw,
                              std::size_t index) {
  cells_.push_back({std::move(grid), raw, index});
}

void TileObject::ForgetCell(const TileObjectGrid* raw, std::size_t index) {
  std::erase_if(cells_, [&](const Cell& c) { return c.raw == raw && c.index == index; });
}

void TileObject::LeaveGrids() {
  for (const Cell& c : cells_) {
    if (auto grid = c.grid.lock()) grid->Forget(c.index, this);
  }
  cells_.clear();
}

void TileObject::SetColor(const engine::Color& color) {
  if (rend) rend->GetMaterial(0).color = color;
  latestID = LatestIdOf(color);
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
  latestID = LatestIdOf(color);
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

