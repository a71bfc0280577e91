#include "game/board/board_camera.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input_state.hpp"
#include "game/board/map_generation.hpp"

namespace hopfill {

void BoardCamera::BoardBounds(int width, int height, engine::Vec3& lo, engine::Vec3& hi) {
  // Cells are one unit wide around their integer centres; walls stand on y 1 with their top near
  // 1.5, the player's ball rests at 1, and a goal's marker floats just above the walls.
  lo = engine::Vec3(-0.5f, -0.05f, -0.5f);
  hi = engine::Vec3(static_cast<float>(width) - 0.5f, kBoardTop,
                    static_cast<float>(height) - 0.5f);
}

void BoardCamera::Fit(engine::Camera& camera, const engine::Vec3& lo, const engine::Vec3& hi,
                      float aspect, float margin, float insetTop, float insetBottom) {
  if (!(hi.x > lo.x) || !(hi.z > lo.z) || !(aspect > 0.0f)) return;
  // The band the board may use, in the frame's vertical units (-1 bottom .. 1 top): its middle
  // and its half height. Insets that leave less than a tenth of the frame are ignored.
  insetTop = std::clamp(insetTop, 0.0f, 0.9f);
  insetBottom = std::clamp(insetBottom, 0.0f, 0.9f);
  if (insetTop + insetBottom > 0.9f) insetTop = insetBottom = 0.0f;
  const float bandMiddle = insetBottom - insetTop;
  const float bandHalf = 1.0f - insetTop - insetBottom;
  engine::Transform& t = camera.Transform();
  const engine::Vec3 forward = t.Forward(), right = t.Right(), up = t.Up();
  const engine::Vec3 centre = (lo + hi) * 0.5f;
  // What is left of the frame once the margins are taken off both sides.
  const float keep = 1.0f - 2.0f * std::clamp(margin, 0.0f, 0.45f);
  std::array<engine::Vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    corners[static_cast<std::size_t>(i)] =
        engine::Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z) - centre;
  }
  if (camera.orthographic) {
    float half = 0.0f;
    float deepest = 0.0f;
    for (const engine::Vec3& c : corners) {
      half = std::max({half, std::fabs(glm::dot(c, up)) / (keep * bandHalf),
                       std::fabs(glm::dot(c, right)) / (keep * aspect)});
      deepest = std::max(deepest, std::fabs(glm::dot(c, forward)));
    }
    camera.orthographicSize = std::max(half, 0.01f);
    // The box is symmetric about the centre, so the band's middle is reached by a plain shift.
    t.SetPosition(centre - forward * (deepest + camera.nearClip + 1.0f) -
                  up * (bandMiddle * camera.orthographicSize));
    return;
  }
  // The camera stands at centre - forward d + right a + up b. A corner at (x, y, z) in the
  // camera's axes (z along the view, from the centre) is inside the frame when
  // |x - a| <= (z + d) tanH and, for the band between lower and upper, (z + d) lower <= y - b <=
  // (z + d) upper. For each axis a shift exists once max(y - z upper) - d upper <=
  // min(y - z lower) - d lower, which gives the least d; the shift is then the middle of what is
  // allowed, so the board sits centred in its band.
  const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
  // In double, then rounded: single-precision tan differs in its last bit between C libraries, and
  // the browser build's state dump must equal the desktop's.
  const float tanHalf = static_cast<float>(std::tan(static_cast<double>(fov) * 0.5));
  const float upper = tanHalf * (bandMiddle + bandHalf * keep);
  const float lower = tanHalf * (bandMiddle - bandHalf * keep);
  const float tanH = tanHalf * keep * aspect;
  float hiX = -1e30f, loX = 1e30f, hiY = -1e30f, loY = 1e30f, d = 0.0f;
  for (const engine::Vec3& c : corners) {
    const float x = glm::dot(c, right), y = glm::dot(c, up), z = glm::dot(c, forward);
    hiX = std::max(hiX, x - z * tanH);
    loX = std::min(loX, x + z * tanH);
    hiY = std::max(hiY, y - z * upper);
    loY = std::min(loY, y - z * lower);
    d = std::max(d, camera.nearClip * 2.0f - z);  // every corner in front of the near plane
  }
  d = std::max({d, (hiX - loX) / (2.0f * tanH), (hiY - loY) / (upper - lower)});
  const float a = (hiX - d * tanH + loX + d * tanH) * 0.5f;
  const float b = (hiY - d * upper + loY - d * lower) * 0.5f;
  t.SetPosition(centre - forward * d + right * a + up * b);
}

void BoardCamera::OnLateUpdate() {
  if (fixedCamera) return;
  engine::Camera* camera = Object().GetComponent<engine::Camera>();
  const MapGeneration* board = MapGeneration::Instance.Get();
  if (!camera || !board) return;
  const int w = engine::Input::ScreenWidth(), h = engine::Input::ScreenHeight();
  if (w <= 0 || h <= 0) return;
  engine::Vec3 lo, hi;
  BoardBounds(board->width, board->height, lo, hi);
  Fit(*camera, lo, hi, static_cast<float>(w) / static_cast<float>(h), margin, insetTop,
      insetBottom);
}

}  // namespace hopfill
