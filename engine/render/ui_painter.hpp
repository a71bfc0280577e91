#pragma once
// Draws the UI pass's items (ui_pass.hpp) in the GL context current when it was built: runs of
// rectangles in one instanced draw each, a text texture in a draw of its own, cut to its clip
// rectangle. A renderer may hold one for each context it draws the interface in (the browser's
// interface has a canvas and a context of its own); GL objects of one context are not valid in
// another, so each painter is only ever used in the context it was built in.
#include <vector>

#include "engine/render/ui_pass.hpp"

namespace engine::render {

class UiPainter {
 public:
  UiPainter() = default;
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  /// Makes the program and buffers in the current context. Throws WindowError when the shader
  /// cannot be built.
  void Build();
  /// Frees them (their context current); a painter not built does nothing.
  void Release();
  /// Forgets them without GL calls (their context is gone).
  void Forget() { parts_ = {}; }
  [[nodiscard]] bool Built() const { return parts_.program != 0; }

  /// Draws `items` over the bound `width` x `height` target, blended. With `premultiplied` the
  /// target's alpha is kept as a compositor reads it (the page lays the browser's transparent
  /// interface canvas over the board); without, it is left as the opaque desktop frame always
  /// had it. With a `region`, nothing outside it is touched. Counts the draws in `stats`.
  void Draw(const std::vector<UiItem>& items, int width, int height, bool premultiplied,
            DrawStats& stats, const PixelBox* region = nullptr);

 private:
  struct Parts {
    unsigned int program = 0, vao = 0, corners = 0, instances = 0;
    int uScreen = -1, uTextured = -1, uTexture = -1;
  };
  Parts parts_;
  std::vector<UiInstance> run_;  // one run of rectangles; kept, so a warm frame allocates nothing
};

}  // namespace engine::render
