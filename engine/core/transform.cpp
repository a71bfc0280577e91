/*
 * Computes world placement on demand by walking up the parent chain, and turns world values back
 * into local ones when they are set. Only local values are stored, so moving a parent carries its
 * descendants along without touching them. The setters store their value first and then call
 * Moved(), which reports the change to the owning object. SetParent keeps parent_ and the parent's
 * list of children in step.
 */
#include "engine/core/transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.hpp"

namespace engine {

engine::LifeToken Transform::LifeToken() const { return Object().LifeToken(); }

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Moved();
}

void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = NormalizeSafe(q);
  Moved();
}

void Transform::SetLocalEulerAngles(const Vec3& degrees) {
  localRotation_ = QuatFromEuler(degrees);
  Moved();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  Moved();
}

Mat4 Transform::LocalToWorldMatrix() const {
  // Applied to a point from right to left: scale, then rotation, then translation, the same order
  // as TransformPoint.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->LocalToWorldMatrix() * m : m;
}

Vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Moved();
}

Quat Transform::Rotation() const {
  return parent_ ? NormalizeSafe(parent_->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quat& world) {
  localRotation_ =
      parent_ ? NormalizeSafe(glm::inverse(parent_->Rotation()) * world) : NormalizeSafe(world);
  Moved();
}

Vec3 Transform::LossyScale() const {
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  // Walk up without building matrices: the common case is a shallow chain.
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down, with the steps reversed. With position 1, scale 2 and
// no rotation on an axis, local 3 becomes world 7, and (7 - 1) / 2 gives 3 again.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  // A zero scale flattens the axis, so the local value cannot be recovered; 0 stands in for it and
  // avoids a division by zero.
  auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

bool Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return true;
  // A parent from this transform's own subtree would close a loop, and the walks up parent_ would
  // never end.
  if (parent && (parent == this || parent->IsChildOf(*this))) return false;
  // World values must be read while the old parent is still attached, because they are derived
  // through it.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.PushBack(this);
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->LossyScale() : Vec3(1.0f);
    // World scale 6 under a parent of scale 2 becomes local 3; under a parent of scale 0 the world
    // value is kept as the local one.
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                   safeDiv(worldScale.z, ps.z)};
  }
  Moved();
  // Needs parent_ already updated, since it decides from it whether the object is a root and which
  // scene it belongs to.
  Object().OnParentChanged();
  return true;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  parent_->children_.Erase(this);
  parent_ = nullptr;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

// Takes the first child that matches each name and never goes back: if two children are called "A"
// and only the second has a "B", "A/B" gives null. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const Transform* c : current->children_) {
      if (c->Object().Name() == head) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

std::string Transform::Path() const {
  std::string path = Object().Name();
  for (const Transform* t = parent_; t; t = t->parent_) path = t->Object().Name() + "/" + path;
  return path;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace engine
