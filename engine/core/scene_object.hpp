#pragma once
// A scene object: a name, an active flag, a transform and the components it owns. Scene objects
// are created and destroyed through the engine (Engine::CreateObject, Engine::Destroy).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/component_list.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Engine;
class Scene;

class SceneObject : public engine::Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  [[nodiscard]] engine::Transform& Transform() { return transform_; }
  [[nodiscard]] const engine::Transform& Transform() const { return transform_; }
  [[nodiscard]] Scene& OwnerScene() const { return *scene_; }
  [[nodiscard]] Engine& OwnerEngine() const;

  [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  [[nodiscard]] bool ActiveInHierarchy() const;
  /// Switches the object on or off; OnEnable / OnDisable run down the hierarchy for every
  /// component whose state changes, and switching off stops the routines those components host.
  void SetActive(bool active);

  /// Adds a component of type T, constructed with `args`. Its OnCreate and OnEnable run at once
  /// when the object is active (or, inside an engine construction scope, when the scope ends).
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);

  /// The first component of exactly type T, else the first one convertible to T; null if none.
  template <typename T>
  [[nodiscard]] T* GetComponent() const;
  template <typename T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  /// Searches this object, then its children depth-first; inactive objects only if asked.
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  [[nodiscard]] std::span<Component* const> Components() const { return components_.View(); }
  [[nodiscard]] bool IsDestroyQueued() const { return destroyQueued_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class engine::Transform;
  friend class DrawList;

  Component& Attach(std::unique_ptr<Component> c, TypeId type, std::uint32_t hooks, int order);
  [[nodiscard]] static std::size_t TransformOffset();
  void OnParentChanged();
  // Sets the moved flag and tells the draw list, which clears the flag when it has followed.
  void FirstMove();
  void CollectInChildren(std::vector<const SceneObject*>& out, bool includeInactive) const;

  // The flags first, where they fill the base's padding: a board has hundreds of thousands.
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  // Its transform changed since the draw list last brought the world matrices below it up to
  // date (see DrawList); set by every placement setter.
  bool transformMoved_ = false;
  std::string name_;
  Scene* scene_;
  engine::Transform transform_;
  ComponentList components_;
};

// ---- templates ------------------------------------------------------------------------------

template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>() needs a Component type");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  Attach(std::move(c), TypeIdOf<T>(), HookFlagsOf<T>(), T::kExecutionOrder);
  return ref;
}

template <typename T>
T* SceneObject::GetComponent() const {
  const TypeId want = TypeIdOf<T>();
  for (const auto& c : components_) {
    if (c->Type() == want && !c->destroyQueued_) return static_cast<T*>(c);
  }
  for (const auto& c : components_) {
    if (c->destroyQueued_) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->destroyQueued_) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<const SceneObject*> objects;
  CollectInChildren(objects, includeInactive);
  for (const SceneObject* o : objects) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<const SceneObject*> objects;
  CollectInChildren(objects, includeInactive);
  std::vector<T*> out;
  for (const SceneObject* o : objects) {
    auto found = o->GetComponents<T>();
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

inline engine::Transform& Component::Transform() const { return owner_->Transform(); }

// A transform is only ever the member transform_ of its scene object, so the object lies a fixed
// distance before it: a pointer back would cost each of a board's objects 8 bytes. The layout has
// no virtual base, so the offset is the same for every SceneObject on the compilers we build with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline std::size_t SceneObject::TransformOffset() { return offsetof(SceneObject, transform_); }
#pragma GCC diagnostic pop

inline SceneObject& Transform::Object() const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(this) - SceneObject::TransformOffset();
  return *const_cast<SceneObject*>(reinterpret_cast<const SceneObject*>(bytes));
}
inline void Transform::Moved() {
  SceneObject& o = Object();
  if (!o.transformMoved_) o.FirstMove();
}
inline const std::string& Component::Name() const {
  static const std::string kUnattached;
  return owner_ ? owner_->Name() : kUnattached;
}

}  // namespace engine
