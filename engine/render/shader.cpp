#include "engine/render/shader.hpp"

#include <string>

#include "engine/render/window.hpp"

namespace engine::render {

// Lit meshes are shaded a vertex at a time: every mesh's faces are flat (a box's face has one
// normal), or, on the round ones, smooth enough at their vertex counts for the diffuse term to
// read the same, and the pixels, the most of a frame on a software renderer or a phone's screen,
// are left with only their colour to write.
const char* const kMeshVertexShader = HOPFILL_GLSL_HEADER R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform bool uLit;
uniform vec3 uLightDirection;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
  if (!uLit) { vColor = aColor; return; }
  // The normal matrix (the inverse transpose) up to a positive factor, which normalize() takes
  // off: the cofactors of the model's 3 x 3 part, times the sign of its determinant. A few cross
  // products instead of a 4 x 4 inverse.
  vec3 c0 = aModel0.xyz, c1 = aModel1.xyz, c2 = aModel2.xyz;
  mat3 cofactors = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float handedness = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
  vec3 normal = normalize(handedness * (cofactors * aNormal));
  float diffuse = max(dot(normal, -uLightDirection), 0.0);
  vColor = vec4(aColor.rgb * (0.5 + 0.5 * diffuse), aColor.a);
}
)";

const char* const kMeshFragmentShader = HOPFILL_GLSL_HEADER R"(in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

namespace {

// The object's status under `status`, or its log in a WindowError that says `what` failed.
template <typename GetStatus, typename GetLog, typename Delete>
void ThrowUnlessDone(GLuint id, GLenum status, GetStatus getStatus, GetLog getLog, Delete drop,
                     const char* what) {
  GLint ok = 0;
  getStatus(id, status, &ok);
  if (ok) return;
  char log[1024] = {};
  getLog(id, sizeof log, nullptr, log);
  drop(id);
  throw WindowError(std::string(what) + log);
}

GLuint Compile(GLenum type, const char* source) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  ThrowUnlessDone(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader,
                  "A shader did not compile: ");
  return s;
}

}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  ThrowUnlessDone(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram,
                  "A shader did not link: ");
  return p;
}

}  // namespace engine::render
