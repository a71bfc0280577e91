#pragma once
// Small helpers on transforms, scene objects and lists, free to use anywhere. None of them keeps
// state between calls. The random ones draw from the engine's seedable generator (the current
// engine's unless one is given), so a seeded run repeats exactly.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"

namespace hopfill::ExtensionMethods {

/// `v` with each given component replaced.
[[nodiscard]] engine::Vec3 GetAxisPosition(engine::Vec3 v, std::optional<float> x = std::nullopt,
                                           std::optional<float> y = std::nullopt,
                                           std::optional<float> z = std::nullopt);
/// Replaces the given components of the world position.
void ChangeAxisPos(engine::Transform& t, std::optional<float> x = std::nullopt,
                   std::optional<float> y = std::nullopt, std::optional<float> z = std::nullopt);
/// Puts the world position on the ground plane (y = 0), keeping x and z.
void ChangeAxisPosFlat(engine::Transform& t);
/// The unit direction from `source` to `target` in world space; zero when they are within
/// 0.00001 of each other.
[[nodiscard]] engine::Vec3 GetDirectionBetween(const engine::Transform& source,
                                               const engine::Transform& target);
/// World position (0, 0, 0), world rotation identity, local scale (1, 1, 1).
void ResetTransformation(engine::Transform& t);
/// Builds `tmpl` at a world position and rotation and makes it a child of `parent`, keeping its
/// world placement. `self` is the transform the call reads as a method of; it is not used.
engine::SceneObject& SpawnAndSetParent(engine::Transform& self, engine::Transform& parent,
                                       const engine::ObjectTemplate& tmpl,
                                       const engine::Vec3& position, const engine::Quat& rotation);
/// Destroys (at the end of the frame) the object of every child, from the last one down.
void DestroyChildren(engine::Transform& t);
/// Makes every child of `source` a child of `target`, in their order, keeping world placement.
void MoveChildren(engine::SceneObject& source, engine::SceneObject& target);
/// The transforms by ascending distance from `center`; equal distances keep their order.
[[nodiscard]] std::vector<engine::Transform*> OrderByDistance(
    const std::vector<engine::Transform*>& list, const engine::Transform& center);

/// The random generator of the running engine.
[[nodiscard]] engine::Random& CurrentRandom();

template <typename T>
[[nodiscard]] std::vector<T> GetReversedListMembers(const std::vector<T>& list) {
  return std::vector<T>(list.rbegin(), list.rend());
}

/// A member at a random index. Throws std::out_of_range for an empty list.
template <typename T>
[[nodiscard]] const T& GetRandomItemFromList(const std::vector<T>& list,
                                             engine::Random& random = CurrentRandom()) {
  if (list.empty()) throw std::out_of_range("Cannot take a random item from an empty list");
  return list[static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())))];
}

/// Shuffles in place, every order equally likely: from the last index down to 1, swap with a
/// random index at or below it.
template <typename T>
void ShuffleList(std::vector<T>& list, engine::Random& random = CurrentRandom()) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
    const int j = random.Range(0, i + 1);
    using std::swap;
    swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
  }
}

/// Removes and returns the member at a random index (later members move down). Throws
/// std::out_of_range "Cannot remove a random item from an empty list" for an empty list.
template <typename T>
T RemoveRandom(std::vector<T>& list, engine::Random& random = CurrentRandom()) {
  if (list.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
  const auto j = static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())));
  T item = std::move(list[j]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
  return item;
}

/// The object's component of type T, added when it has none.
template <typename T>
T& GetOrAddComponent(engine::SceneObject& object) {
  if (T* found = object.GetComponent<T>()) return *found;
  return object.AddComponent<T>();
}

template <typename T>
[[nodiscard]] bool HasComponent(const engine::SceneObject& object) {
  return object.GetComponent<T>() != nullptr;
}

}  // namespace hopfill::ExtensionMethods
