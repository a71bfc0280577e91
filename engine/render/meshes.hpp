#pragma once
// The meshes made in code, as plain vertex and index lists (no GL here, so they can be checked
// without a context). Every mesh is centred on the origin; normals are unit length and point out.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
  Vec3 halfExtents{0.0f};              // of the box around the vertices
};

/// The mesh called `name` ("cube", "tile", "sphere", "capsule", "cylinder", "quad"); an empty
/// mesh for any other name.
[[nodiscard]] MeshData BuildMesh(std::string_view name);

}  // namespace engine::render
