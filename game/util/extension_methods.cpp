/*
 * Reads and writes transform placement, spawns, moves and destroys children, and sorts transforms
 * by distance. ChangeAxisPosFlat goes through ChangeAxisPos, which reads the world position, lets
 * GetAxisPosition swap components and writes the result back. Spawning and destroying use the
 * engine that owns the given object, while CurrentRandom asks for the current engine.
 */
#include "game/util/extension_methods.hpp"

#include <cmath>

namespace hopfill::ExtensionMethods {

engine::Vec3 GetAxisPosition(engine::Vec3 v, std::optional<float> x, std::optional<float> y,
                             std::optional<float> z) {
  if (x) v.x = *x;
  if (y) v.y = *y;
  if (z) v.z = *z;
  return v;
}

void ChangeAxisPos(engine::Transform& t, std::optional<float> x, std::optional<float> y,
                   std::optional<float> z) {
  t.SetPosition(GetAxisPosition(t.Position(), x, y, z));
}

// Passing nullopt leaves x alone and the omitted z defaults to the same, so (3, 5, 2) becomes (3,
// 0, 2).
void ChangeAxisPosFlat(engine::Transform& t) { ChangeAxisPos(t, std::nullopt, 0.0f); }

engine::Vec3 GetDirectionBetween(const engine::Transform& source, const engine::Transform& target) {
  const engine::Vec3 d = target.Position() - source.Position();
  const float length = glm::length(d);
  // The threshold keeps coincident points from causing a division by zero, which would put NaN in
  // the direction.
  return length > 1e-5f ? d / length : engine::Vec3(0.0f);
}

void ResetTransformation(engine::Transform& t) {
  t.SetPosition(engine::Vec3(0.0f));
  t.SetRotation(engine::QuatIdentity());
  t.SetLocalScale(engine::Vec3(1.0f));
}

engine::SceneObject& SpawnAndSetParent(engine::Transform& /*self*/, engine::Transform& parent,
                                       const engine::ObjectTemplate& tmpl,
                                       const engine::Vec3& position, const engine::Quat& rotation) {
  engine::SceneObject& made = parent.Object().OwnerEngine().Instantiate(tmpl, position, rotation);
  made.Transform().SetParent(&parent, true);
  return made;
}

void DestroyChildren(engine::Transform& t) {
  engine::Engine& e = t.Object().OwnerEngine();
  // Outside a frame a destroy is immediate and may shrink the child list; counting down keeps the
  // indices still to visit valid.
  for (int i = t.ChildCount() - 1; i >= 0; --i) {
    if (engine::Transform* child = t.GetChild(i)) e.Destroy(child->Object());
  }
}

void MoveChildren(engine::SceneObject& source, engine::SceneObject& target) {
  // Each move shrinks the source's list, so take the list first.
  const auto view = source.Transform().Children();
  const std::vector<engine::Transform*> children(view.begin(), view.end());
  for (engine::Transform* child : children) child->SetParent(&target.Transform(), true);
}

std::vector<engine::Transform*> OrderByDistance(const std::vector<engine::Transform*>& list,
                                                const engine::Transform& center) {
  const engine::Vec3 c = center.Position();
  std::vector<std::pair<float, engine::Transform*>> keyed;
  keyed.reserve(list.size());
  // Distances are computed once per transform, so the sort compares stored keys. Each pointer is
  // dereferenced here, so the list must hold no nulls.
  for (engine::Transform* t : list) keyed.emplace_back(engine::Distance(t->Position(), c), t);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<engine::Transform*> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

engine::Random& CurrentRandom() { return engine::Engine::Current().Random(); }

}  // namespace hopfill::ExtensionMethods
