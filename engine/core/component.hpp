#pragma once
// A behaviour attached to a scene object. Override the hooks you need; the engine keeps per-hook
// lists, so a frame only visits components that override a per-frame hook.
//
// Hook order for one component: OnCreate (once, when its object is first active), OnEnable,
// OnStart (before the first frame it takes part in), then every frame OnFixedUpdate (zero or more
// fixed steps), OnUpdate, OnLateUpdate; OnDisable when it or its object is switched off; OnDestroy
// at the end of the frame of its Destroy. OnAuthoringChange runs when a data-file edit or a tool
// changed one of its fields. OnQuit runs once when the application quits.
//
// A component type may declare `static constexpr int kExecutionOrder = N;`: lower runs first in
// every hook list (start, update, fixed, late); equal orders keep the order of creation.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct RoutinePromise;
class Routine;
class RoutineHandle;

/// What a pointer (mouse or touch) did to a UI element.
struct PointerEvent {
  Vec2 position{0.0f};       // screen pixels, origin bottom-left
  Vec2 delta{0.0f};          // movement since the last event of this pointer
  Vec2 pressPosition{0.0f};  // where the press began
  int pointerId = -1;        // -1 left mouse, -2 right, -3 middle; touches 0 and up
  int clickCount = 0;
};

using TypeId = const void*;
template <typename T>
TypeId TypeIdOf() {
  static const char tag = 0;
  return &tag;
}

enum HookFlags : std::uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  // Pointer hooks, so the UI event system can find the nearest object that handles an event.
  kHookPointerDown = 1u << 3,
  kHookPointerUp = 1u << 4,
  kHookPointerClick = 1u << 5,
  kHookDrag = 1u << 6,  // any of OnBeginDrag, OnDrag, OnEndDrag
  // Not hooks: the lists of engine::DrawList a component of the type is kept in, so that drawing
  // finds what it draws without walking the scene. A type asks with
  // `static constexpr std::uint32_t kDrawList = kListRenderer;` (or kListDrawPass).
  kListRenderer = 1u << 7,  // a Renderer, drawn by instancing
  kListDrawPass = 1u << 8,  // a camera or a UI element, read by the drawing pass
  kListCamera = 1u << 9,    // a camera, in the engine's own list of them (Camera::Main)
};

class Component : public Object {
 public:
  static constexpr int kExecutionOrder = 0;

  ~Component() override;

  [[nodiscard]] SceneObject& Object() const { return *owner_; }
  /// Its object's name.
  [[nodiscard]] const std::string& Name() const;
  [[nodiscard]] engine::Transform& Transform() const;

  /// Whether the component itself is switched on (its object may still be inactive).
  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy: only then do its hooks run.
  [[nodiscard]] bool IsActiveAndEnabled() const;

  template <typename T>
  [[nodiscard]] T* GetComponent() const;

  // Routines hosted by this component (see engine/routine/routine.hpp).
  /// Runs the routine at once up to its first wait; it then resumes after each wait until it ends,
  /// is stopped, or this component or its object goes (destroyed or deactivated).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  /// How many routines it hosts now (scans the scheduler: for tests and tools).
  [[nodiscard]] int RoutineCount() const;

  [[nodiscard]] int ExecutionOrder() const { return executionOrder_; }
  [[nodiscard]] TypeId Type() const { return type_; }
  [[nodiscard]] bool HasStarted() const { return started_; }
  /// Destroyed this frame: it goes at the frame's end, and nothing should find it meanwhile.
  [[nodiscard]] bool IsDestroyQueued() const { return destroyQueued_; }
  /// The HookFlags of the hooks its type overrides.
  [[nodiscard]] std::uint32_t Hooks() const { return hooks_; }

  // Hooks, called by the engine only.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnAuthoringChange() {}
  virtual void OnQuit() {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

 protected:
  Component() = default;
  /// In the engine's draw list, which then wants to hear of changes to what it keeps.
  [[nodiscard]] bool Listed() const { return listed_; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend struct RoutinePromise;
  friend class RoutineScheduler;
  friend class DrawList;

  // Ordered to pack: a board has a few components per tile, hundreds of thousands in all.
  std::uint32_t hooks_ = 0;
  SceneObject* owner_ = nullptr;
  TypeId type_ = nullptr;
  std::uint64_t serial_ = 0;  // creation order, for stable ordering
  int executionOrder_ = 0;
  bool enabled_ : 1 = true;
  bool created_ : 1 = false;        // OnCreate has run
  bool enabledCalled_ : 1 = false;  // OnEnable ran without a matching OnDisable
  bool started_ : 1 = false;
  bool startQueued_ : 1 = false;
  bool destroyQueued_ : 1 = false;
  bool hostedRoutines_ : 1 = false;  // ever hosted one: only such hosts need a stop on destroy
  bool listed_ : 1 = false;          // in the engine's DrawList, which it leaves when deleted
};

/// Which per-frame hooks `T` overrides, found at compile time: `&T::OnUpdate` has the type of the
/// class that last declared it.
template <typename T>
constexpr std::uint32_t HookFlagsOf() {
  std::uint32_t f = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) f |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>)
    f |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
    f |= kHookLateUpdate;
  using PointerHook = void (Component::*)(const PointerEvent&);
  if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), PointerHook>) f |= kHookPointerDown;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), PointerHook>) f |= kHookPointerUp;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), PointerHook>) f |= kHookPointerClick;
  if constexpr (!std::is_same_v<decltype(&T::OnBeginDrag), PointerHook> ||
                !std::is_same_v<decltype(&T::OnDrag), PointerHook> ||
                !std::is_same_v<decltype(&T::OnEndDrag), PointerHook>)
    f |= kHookDrag;
  if constexpr (requires { T::kDrawList; }) f |= T::kDrawList;
  return f;
}

}  // namespace engine

// The inline parts of Component (Transform(), GetComponent<T>()) need the scene object.
#include "engine/core/scene_object.hpp"
