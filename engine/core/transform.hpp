#pragma once
// A scene object's placement: local position, rotation and scale relative to its parent, and the
// world placement derived from them. Every scene object has exactly one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/life_token.hpp"
#include "engine/core/math.hpp"
#include "engine/core/small_ptr_list.hpp"

namespace engine {

class SceneObject;

class Transform {
 public:
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] SceneObject& Object() const;
  [[nodiscard]] engine::LifeToken LifeToken() const;

  // Local placement, relative to the parent (or the world for a root).
  [[nodiscard]] const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  [[nodiscard]] const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  [[nodiscard]] Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees);
  [[nodiscard]] const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);

  // World placement.
  [[nodiscard]] Vec3 Position() const;
  void SetPosition(const Vec3& world);
  [[nodiscard]] Quat Rotation() const;
  void SetRotation(const Quat& world);
  [[nodiscard]] Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  /// The world scale, ignoring any shear a rotated parent may add.
  [[nodiscard]] Vec3 LossyScale() const;

  [[nodiscard]] Mat4 LocalToWorldMatrix() const;
  [[nodiscard]] Mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
  [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
  [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  [[nodiscard]] Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  [[nodiscard]] Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

  // Hierarchy.
  [[nodiscard]] Transform* Parent() const { return parent_; }
  /// Re-parents; with `keepWorld` the world position, rotation and scale stay as they were.
  /// A null parent makes this a root. Making a transform a child of itself or of one of its
  /// descendants is refused (the call does nothing and returns false).
  bool SetParent(Transform* parent, bool keepWorld = true);
  [[nodiscard]] int ChildCount() const { return static_cast<int>(children_.size()); }
  /// The child at `index` (0-based, in the order they were attached); null when out of range.
  [[nodiscard]] Transform* GetChild(int index) const;
  [[nodiscard]] std::span<Transform* const> Children() const { return children_.View(); }
  [[nodiscard]] Transform* Root();
  [[nodiscard]] bool IsChildOf(const Transform& other) const;
  /// Finds a descendant by a path of names separated by '/' ("Body/Head"); null if none.
  [[nodiscard]] Transform* Find(std::string_view path) const;
  /// The names from the root down to this transform, joined with '/'.
  [[nodiscard]] std::string Path() const;
  [[nodiscard]] int SiblingIndex() const;

 private:
  friend class SceneObject;
  friend class Engine;
  friend class DrawList;
  // Only a scene object makes one, as its member for life (see Object()).
  Transform() = default;
  void DetachFromParent();
  // Every change of placement or parent goes through here, for the world matrices kept for
  // drawing (see DrawList). Defined with SceneObject, which holds the flag.
  void Moved();

  Transform* parent_ = nullptr;
  SmallPtrList<Transform, 2> children_;  // most have none, a board tile two
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = QuatIdentity();
  Vec3 localScale_{1.0f};
};

}  // namespace engine
