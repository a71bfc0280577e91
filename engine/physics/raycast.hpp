#pragma once
// Rays into the 3D scene: the ray of a screen point through a camera, the nearest collider a ray
// hits, and the pointer presses on 3D objects that come of it.
//
// Camera convention (the renderer draws with the same matrices, so a press lands on what is
// seen): the camera looks along its +z with +y up; perspective by `fieldOfView` (vertical,
// degrees) or orthographic with `orthographicSize` half the view's height, both between
// `nearClip` and `farClip`.
#include <limits>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Camera;
class Collider;
class Engine;
class SceneObject;

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  float distance = 0;  // from the ray's origin, along its direction
};

/// The camera's view matrix (world to eye space).
[[nodiscard]] Mat4 CameraViewMatrix(const Camera& camera);
/// The camera's projection for a frame of `width` x `height` pixels (sizes below 1 count as 1).
[[nodiscard]] Mat4 CameraProjection(const Camera& camera, int width, int height);
/// The ray from the camera's near plane through `screen` (pixels, origin bottom-left) of a
/// `width` x `height` frame.
[[nodiscard]] Ray ScreenPointToRay(const Camera& camera, const Vec2& screen, int width, int height);

/// The distance along `ray` at which it enters the box (0 when it starts inside); nullopt on a
/// miss.
[[nodiscard]] std::optional<float> IntersectBox(const Ray& ray, const Vec3& min, const Vec3& max);
/// The same for a sphere.
[[nodiscard]] std::optional<float> IntersectSphere(const Ray& ray, const Vec3& centre,
                                                   float radius);

/// The nearest enabled collider (triggers too) on an object active in the hierarchy of the
/// engine's scenes that `ray` hits within `maxDistance`; nullopt when none. Colliders are the
/// physics world's shapes: axis-aligned boxes and spheres. Equal distances go to the collider met
/// first in hierarchy order.
[[nodiscard]] std::optional<RaycastHit> Raycast(
    const Engine& engine, const Ray& ray,
    float maxDistance = std::numeric_limits<float>::infinity());

/// Presses of the primary pointer (mouse button 0, which the first touch also is) on 3D objects.
/// One per engine, made when the first collider is enabled (Engine::Extension); it runs in the
/// frame's input phase.
///
/// A press that no UI element takes (UiEventSystem::HitTest finds nothing at the point) casts the
/// main camera's ray through the pointer (Camera::Main's first enabled camera; with none there
/// are no 3D presses). Of the collider hit nearest, the object, or its nearest parent, with an
/// enabled component that overrides the hook gets OnPointerDown on every enabled component; on
/// release the object the press chose for OnPointerUp gets it, and OnPointerClick follows when
/// the release's ray hits an object that would take the click and it is the one the press chose.
/// The far clip of the camera bounds the ray.
class PointerRaycaster {
 public:
  explicit PointerRaycaster(Engine& engine);
  ~PointerRaycaster();
  PointerRaycaster(const PointerRaycaster&) = delete;
  PointerRaycaster& operator=(const PointerRaycaster&) = delete;

  /// The object a ray through `screen` would press now (with the UI left out); null when none.
  [[nodiscard]] SceneObject* HitTest(const Vec2& screen) const;

  /// Reads the current input and sends this frame's events (the engine's input phase calls it).
  void Process();

 private:
  [[nodiscard]] SceneObject* HitObject(const Vec2& screen) const;

  Engine& engine_;
  int callback_ = 0;
  bool pressed_ = false;
  Vec2 pressPosition_{0.0f};
  Vec2 lastPosition_{0.0f};
  Ref<SceneObject> upTarget_, clickTarget_;
};

}  // namespace engine
