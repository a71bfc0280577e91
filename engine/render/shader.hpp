#pragma once
// Shader programs: compiling and linking with the driver's message in the error, and the program
// every mesh (boxes, tiles, the characters' shapes) is drawn with, instanced: per instance a model
// matrix (locations 2 to 5) and a colour (6); per vertex a position (0) and a normal (1).
#include "engine/render/gl.hpp"

namespace engine::render {

/// The linked program of the two sources; a WindowError with the driver's log if either fails.
GLuint LinkProgram(const char* vertex, const char* fragment);

/// The mesh program's sources. Uniforms: uViewProjection, uLit, uLightDirection.
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;

}  // namespace engine::render
