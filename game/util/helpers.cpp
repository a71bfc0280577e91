/*
 * Finds the world point under a UI element by intersecting a camera ray with the element's plane.
 */
#include "game/util/helpers.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/raycast.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hopfill::Helpers {

engine::Vec2 GetWorldPositionOfCanvasElement(const engine::RectTransform& element) {
  const engine::InputState& input = engine::Engine::Current().Input();
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) return engine::Vec2(0.0f);
  const engine::Vec2 screen = engine::ScreenPosition(element, input);
  const engine::Ray ray =
      engine::ScreenPointToRay(*camera, screen, input.ScreenWidth(), input.ScreenHeight());
  const engine::Transform& t = element.Transform();
  const engine::Vec3 normal = t.Rotation() * engine::Vec3(0.0f, 0.0f, -1.0f);
  const float along = glm::dot(ray.direction, normal);
  if (std::abs(along) < 1e-6f) return engine::Vec2(0.0f);
  // Solves dot(origin + direction * distance - position, normal) = 0. A plane 10 units ahead, met
  // head-on, gives -10 / -1 = 10.
  const float distance = glm::dot(t.Position() - ray.origin, normal) / along;
  // The negated comparison also rejects a NaN distance, which a plain "distance < 0" test would
  // let through.
  if (!(distance >= 0.0f)) return engine::Vec2(0.0f);
  const engine::Vec3 point = ray.origin + ray.direction * distance;
  return {point.x, point.y};
}

}  // namespace hopfill::Helpers
