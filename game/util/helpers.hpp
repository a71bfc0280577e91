#pragma once
// Helpers for the interface that need the 3D scene: where a UI element stands in the world.
#include "engine/core/math.hpp"

namespace engine {
class RectTransform;
}

namespace hopfill::Helpers {

/// The world x and y under a UI element: the ray of the main camera through the element's pivot
/// on the screen (where an element of a screen-space canvas stands) meets the plane of the
/// element's rectangle (through its object's world position, facing back along its world
/// rotation's -z) at a point whose x and y are returned. When there is no such point (no main
/// camera, a ray along the plane, the plane behind the camera) the result is (0, 0), without a
/// word: callers do not learn whether it was found. Uses the running engine's screen size.
[[nodiscard]] engine::Vec2 GetWorldPositionOfCanvasElement(const engine::RectTransform& element);

}  // namespace hopfill::Helpers
