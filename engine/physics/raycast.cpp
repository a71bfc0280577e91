/*
 * Turns screen points into world-space rays, finds the nearest collider along them and sends
 * pointer events to the objects hit. A point goes back through the inverse of the camera's
 * projection and view, and the resulting ray is tested against the live colliders one by one. The
 * pointer part runs as a frame callback and keeps a press across frames: the objects chosen when
 * the button goes down are held until it comes up, whatever the pointer passes over in between.
 */
#include "engine/physics/raycast.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/pointer_dispatch.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace engine {

// Only position and rotation enter the matrix, so a scale on the camera's transform does not
// change the view. The target point is one unit along the rotated +z, and the left-handed lookAt
// keeps what lies ahead at positive z.
Mat4 CameraViewMatrix(const Camera& camera) {
  const Transform& t = camera.Transform();
  const Vec3 eye = t.Position();
  const Quat r = t.Rotation();
  return glm::lookAtLH(eye, eye + r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
}

Mat4 CameraProjection(const Camera& camera, int width, int height) {
  const float aspect =
      static_cast<float>(std::max(1, width)) / static_cast<float>(std::max(1, height));
  // The clip planes are forced to be positive and at least 1e-3 apart, because the projection
  // divides by their difference and the perspective one also needs a near plane above zero.
  const float nearClip = std::max(camera.nearClip, 1e-4f);
  const float farClip = std::max(camera.farClip, nearClip + 1e-3f);
  if (camera.orthographic) {
    // A size of 5 in a 1920 x 1080 frame gives h = 5 and w = 8.89, so the view is 10 units high
    // and about 17.8 wide.
    const float h = camera.orthographicSize, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
  return glm::perspectiveLH_NO(fov, aspect, nearClip, farClip);
}

Ray ScreenPointToRay(const Camera& camera, const Vec2& screen, int width, int height) {
  const Mat4 inverse =
      glm::inverse(CameraProjection(camera, width, height) * CameraViewMatrix(camera));
  // Maps pixels to -1..1 on both axes: x = 480 in a 1920 wide frame gives 0.25 * 2 - 1 = -0.5. No
  // y flip is needed, since both spaces count upwards.
  const Vec2 ndc(screen.x / static_cast<float>(std::max(1, width)) * 2 - 1,
                 screen.y / static_cast<float>(std::max(1, height)) * 2 - 1);
  // Depths -1 and 1 are the near and far planes under the NO projections used above; a change of
  // depth range there must be made here too. Dividing by w undoes the perspective, and taking the
  // direction between the two points serves both kinds of camera.
  Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
  Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return {Vec3(nearPoint), glm::normalize(Vec3(farPoint) - Vec3(nearPoint))};
}

// Narrows the stretch of ray that lies inside all three pairs of planes. From z = -5 along +z, a
// box from -1 to 1 gives t0 = 4 and t1 = 6, so the result is 4. Because enter begins at 0, a box
// wholly behind the origin ends with leave below enter and misses.
std::optional<float> IntersectBox(const Ray& ray, const Vec3& min, const Vec3& max) {
  float enter = 0, leave = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis], d = ray.direction[axis];
    if (std::abs(d) < 1e-12f) {
      if (o < min[axis] || o > max[axis]) return std::nullopt;  // parallel and outside the slab
      continue;
    }
    float t0 = (min[axis] - o) / d, t1 = (max[axis] - o) / d;
    // A negative direction component meets the max plane first, so the two distances change
    // places.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

// Solves t² + 2bt + c = 0, a form that holds only for a unit direction. With the origin 5 in front
// of the centre and radius 1, b = -5 and c = 24, so disc = 1 and the nearer root is 5 - 1 = 4.
std::optional<float> IntersectSphere(const Ray& ray, const Vec3& centre, float radius) {
  const Vec3 m = ray.origin - centre;
  const float b = glm::dot(m, ray.direction);
  const float c = glm::dot(m, m) - radius * radius;
  if (c <= 0) return 0.0f;         // starts inside
  if (b > 0) return std::nullopt;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  return -b - std::sqrt(disc);
}

std::optional<RaycastHit> Raycast(const Engine& engine, const Ray& ray, float maxDistance) {
  std::optional<RaycastHit> best;
  for (Collider* c : engine.FindObjectsOfType<Collider>()) {
    if (!c->Enabled() || c->Object().IsDestroyQueued()) continue;
    std::optional<float> t;
    if (const auto* s = dynamic_cast<const SphereCollider*>(c)) {
      t = IntersectSphere(ray, s->WorldCentre(), s->WorldRadius());
    } else {
      // Every collider that is not a sphere is tested by its bounds, so a new shape would be hit
      // as its surrounding box until it gets a branch of its own.
      const Aabb box = c->Bounds();
      t = IntersectBox(ray, box.min, box.max);
    }
    if (!t || *t > maxDistance || (best && *t >= best->distance)) continue;
    best = RaycastHit{c, ray.origin + ray.direction * *t, *t};
  }
  return best;
}

// ---- pointer presses on 3D objects ------------------------------------------------------------

namespace {

const Camera* MainCamera(const Engine& engine) {
  for (const Camera* c : engine.FindObjectsOfType<Camera>()) {
    if (c->Enabled() && !c->Object().IsDestroyQueued()) return c;
  }
  return nullptr;
}

}  // namespace

PointerRaycaster::PointerRaycaster(Engine& engine) : engine_(engine) {
  // The callback captures this, so the destructor has to remove it before the object goes away.
  callback_ = engine_.AddFrameCallback(FramePhase::Input, [this] { Process(); });
}

PointerRaycaster::~PointerRaycaster() { engine_.RemoveFrameCallback(callback_); }

SceneObject* PointerRaycaster::HitObject(const Vec2& screen) const {
  const Camera* camera = MainCamera(engine_);
  if (!camera) return nullptr;
  const InputState& input = engine_.Input();
  const Ray ray = ScreenPointToRay(*camera, screen, input.ScreenWidth(), input.ScreenHeight());
  const auto hit = Raycast(engine_, ray, std::max(camera->farClip, camera->nearClip));
  return hit ? &hit->collider->Object() : nullptr;
}

SceneObject* PointerRaycaster::HitTest(const Vec2& screen) const {
  SceneObject* hit = HitObject(screen);
  return PointerHandlerOf(hit, kHookPointerDown | kHookPointerUp | kHookPointerClick);
}

void PointerRaycaster::Process() {
  const InputState& input = engine_.Input();
  const Vec2 at = input.MousePosition();
  // Built on demand, because the press branch changes pressPosition_ and lastPosition_ first: its
  // event then carries a delta of zero.
  const auto event = [&] {
    PointerEvent e;
    e.position = at;
    e.delta = at - lastPosition_;
    e.pressPosition = pressPosition_;
    e.pointerId = UiEventSystem::kMousePointer;
    return e;
  };
  if (input.GetMouseButtonDown(0) && !pressed_) {
    const UiEventSystem* ui = engine_.FindExtension<UiEventSystem>();
    // When the interface takes the press, pressed_ stays false, and the later release is ignored
    // here as well.
    if (!ui || !ui->HitTest(at)) {
      SceneObject* hit = HitObject(at);
      pressed_ = true;
      pressPosition_ = lastPosition_ = at;
      // Both targets come from the same hit but may be different parents of it. They are settled
      // before OnPointerDown runs, so a handler that moves or removes objects does not change the
      // choice.
      upTarget_ = PointerHandlerOf(hit, kHookPointerUp);
      clickTarget_ = PointerHandlerOf(hit, kHookPointerClick);
      SendPointerEvent(engine_, PointerHandlerOf(hit, kHookPointerDown), &Component::OnPointerDown,
                       "OnPointerDown", event());
    }
  }
  // Tested after the press and not as its alternative, so a button already up again in the same
  // frame gets its down and its up in one call.
  if (pressed_ && !input.GetMouseButton(0)) {
    PointerEvent e = event();
    pressed_ = false;
    // The press is copied out and cleared before any handler runs, so the state already counts as
    // released if a handler leads back here.
    const Ref<SceneObject> up = upTarget_, click = clickTarget_;
    upTarget_ = clickTarget_ = nullptr;
    SendPointerEvent(engine_, up, &Component::OnPointerUp, "OnPointerUp", e);
    // The ray is cast again after OnPointerUp, so the click is judged on the scene as that handler
    // left it.
    if (click && PointerHandlerOf(HitObject(at), kHookPointerClick) == click.Get()) {
      e.clickCount = 1;
      SendPointerEvent(engine_, click, &Component::OnPointerClick, "OnPointerClick", e);
    }
  }
  lastPosition_ = at;
}

}  // namespace engine
