#pragma once
// Frames the board: every frame, before drawing, moves the camera on its object back along its
// own view direction (its authored tilt is kept) until the whole board fits the screen with a
// margin around it, whatever the window's shape: a phone held upright, a desktop window lying
// wide, a narrow one. The board's size comes from the board builder, so a level of any size is
// framed without authoring a camera position for it. A scene that wants its camera where it was
// authored ticks `fixedCamera`.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Camera;
}

namespace hopfill {

class BoardCamera : public engine::Component {
 public:
  bool fixedCamera = false;  // = false; true: the camera stays where the scene put it
  float margin = 0.05f;      // = 0.05; the frame's share kept free on each side (0 to 0.45)
  // = 0 each; the share of the frame's height that the interface covers at its top and bottom
  // (a level's header and its buttons): the board is framed in the band between them.
  float insetTop = 0.0f;
  float insetBottom = 0.0f;

  /// What stands on the board reaches kWallTop (raised walls, the sliding player); a goal's marker
  /// floats above that, up to kBoardTop, so that no wall hides it.
  static constexpr float kWallTop = 1.5f;
  static constexpr float kBoardTop = 1.75f;

  void OnLateUpdate() override;

  /// The world box the board occupies: every cell of a `width` x `height` board, from the floor
  /// to kBoardTop.
  static void BoardBounds(int width, int height, engine::Vec3& lo, engine::Vec3& hi);
  /// Places `camera` (its transform's rotation kept) so that the box [lo, hi] fits a frame of
  /// `aspect` (width / height) with `margin` of the frame free on each side, inside the band
  /// that `insetTop` and `insetBottom` (shares of the frame's height) leave; for an orthographic
  /// camera it sets the size instead of the distance. Nothing happens for an empty box.
  static void Fit(engine::Camera& camera, const engine::Vec3& lo, const engine::Vec3& hi,
                  float aspect, float margin, float insetTop = 0.0f, float insetBottom = 0.0f);
};

}  // namespace hopfill
