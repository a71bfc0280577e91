#pragma once
// The one place that knows which GL the renderer talks to: OpenGL 3.3 core through libepoxy on the
// desktop, OpenGL ES 3.0 (WebGL 2) in the browser. The shaders are written once in the subset both
// accept and get their version line from here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// ES has no default float precision in fragment shaders; highp keeps the desktop's results.
#define HOPFILL_GLSL_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\n"
#else
#include <epoxy/gl.h>
#define HOPFILL_GLSL_HEADER "#version 330 core\n"
#endif

namespace engine::render {

/// glClearDepth takes a double on the desktop; ES has only the float form.
inline void ClearDepth(float depth) {
#ifdef __EMSCRIPTEN__
  glClearDepthf(depth);
#else
  glClearDepth(depth);
#endif
}

}  // namespace engine::render
