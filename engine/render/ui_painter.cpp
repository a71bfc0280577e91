/*
 * Draws a list of UI items as instances of one unit quad, which the vertex shader stretches to
 * each item's rectangle. Build makes the program, the quad's corners and an instance buffer, and
 * Draw refills that buffer before each draw call. Items are painted strictly in list order, so
 * later ones cover earlier ones. Draw does nothing until Build has succeeded, or after Release or
 * Forget.
 */
#include "engine/render/ui_painter.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/render/gl.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/shader.hpp"

namespace engine::render {
namespace {

// Each corner picks one end of the rectangle per axis, then pixels become clip space. With the
// rectangle (10, 20, 110, 60) on a 200 x 100 screen, corner (1, 0) is pixel (110, 20) and lands at
// (0.1, -0.6). The v coordinate is flipped because text is uploaded top row first, while y grows
// upwards here.
const char* const kUiVertex = HOPFILL_GLSL_HEADER R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aRect;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec2 p = mix(aRect.xy, aRect.zw, aCorner);
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = vec2(aCorner.x, 1.0 - aCorner.y);
  vColor = aColor;
}
)";

const char* const kUiFragment = HOPFILL_GLSL_HEADER R"(in vec2 vUv;
in vec4 vColor;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = uTextured ? texture(uTexture, vUv) * vColor : vColor;
}
)";

}  // namespace

void UiPainter::Build() {
  if (Built()) return;
  // Filled in a local and stored last: when LinkProgram throws, no buffer has been made yet and
  // Built() stays false.
  Parts p;
  p.program = LinkProgram(kUiVertex, kUiFragment);
  p.uScreen = glGetUniformLocation(p.program, "uScreen");
  p.uTextured = glGetUniformLocation(p.program, "uTextured");
  p.uTexture = glGetUniformLocation(p.program, "uTexture");
  // Two triangles that share the diagonal from (0, 0) to (1, 1).
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenVertexArrays(1, &p.vao);
  glGenBuffers(1, &p.corners);
  glGenBuffers(1, &p.instances);
  glBindVertexArray(p.vao);
  glBindBuffer(GL_ARRAY_BUFFER, p.corners);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, p.instances);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UiInstance), nullptr);
  // A divisor of 1 advances the attribute once per instance, so all six corners see the same
  // rectangle and colour.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiInstance),
                        reinterpret_cast<void*>(offsetof(UiInstance, color)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  parts_ = p;
}

void UiPainter::Release() {
  if (!Built()) return;
  glDeleteVertexArrays(1, &parts_.vao);
  glDeleteBuffers(1, &parts_.corners);
  glDeleteBuffers(1, &parts_.instances);
  glDeleteProgram(parts_.program);
  Forget();
}

void UiPainter::Draw(const std::vector<UiItem>& items, int width, int height, bool premultiplied,
                     DrawStats& stats, const PixelBox* region) {
  if (!Built() || items.empty()) return;
  // Without a region every item is scissored to its clip alone, as wide as the target.
  const PixelBox all{0, 0, width, height};
  const PixelBox& within = region ? *region : all;
  // Intersects a box with the region. A box at x 0, 80 wide, in a region from x 50 to 150 leaves x
  // 50 to 80, a width of 30. Boxes that do not meet would give a negative size, which glScissor
  // rejects, so it is held at 0.
  const auto scissor = [&within](int x, int y, int w, int h) {
    const int x0 = std::max(x, within.x), y0 = std::max(y, within.y);
    const int x1 = std::min(x + w, within.x + within.width);
    const int y1 = std::min(y + h, within.y + within.height);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  };
  // List order alone decides what is on top. Depth testing is still off and blending still on when
  // Draw returns.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  if (premultiplied) {
    // The colour comes out premultiplied by its alpha and the alpha covers what is under it,
    // as the page composites a transparent canvas.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glUseProgram(parts_.program);
  glUniform2f(parts_.uScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(parts_.uTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(parts_.vao);
  // The vertex array does not record this binding, and the glBufferData calls below write to
  // whatever is bound here.
  glBindBuffer(GL_ARRAY_BUFFER, parts_.instances);
  // Neighbouring rectangles share a draw, but a text item ends the run to keep the order: two
  // rectangles, a label and another rectangle take three draws.
  for (std::size_t i = 0; i < items.size();) {
    if (items[i].texture == 0) {
      run_.clear();
      // A clear rectangle changes no pixel (a full-screen one waits for the first press), but
      // blending it costs a pass over its pixels, every device pixel on the browser's canvas.
      for (; i < items.size() && items[i].texture == 0; ++i) {
        if (items[i].quad.color[3] > 0) run_.push_back(items[i].quad);
      }
      // The inner loop has already moved i past the run, so skipping the draw cannot stall the
      // loop.
      if (run_.empty()) continue;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(run_.size() * sizeof(UiInstance)),
                   run_.data(), GL_STREAM_DRAW);
      glUniform1i(parts_.uTextured, 0);
      if (region) {
        glEnable(GL_SCISSOR_TEST);
        scissor(region->x, region->y, region->width, region->height);
      }
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(run_.size()));
      if (region) glDisable(GL_SCISSOR_TEST);
      ++stats.drawCalls;
      continue;
    }
    const UiItem& t = items[i++];
    glEnable(GL_SCISSOR_TEST);
    scissor(t.clip[0], t.clip[1], std::max(0, t.clip[2]), std::max(0, t.clip[3]));
    glBufferData(GL_ARRAY_BUFFER, sizeof t.quad, &t.quad, GL_STREAM_DRAW);
    glUniform1i(parts_.uTextured, 1);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    glDisable(GL_SCISSOR_TEST);
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace engine::render
