#include "engine/render/meshes.hpp"

#include <cmath>
#include <numbers>

namespace engine::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Vec3& p : {a, b, c, d}) m.vertices.push_back({p, n});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Box(Vec3 half) {
  MeshData m;
  const float x = half.x, y = half.y, z = half.z;
  AddQuad(m, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0});
  AddQuad(m, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-1, 0, 0});
  AddQuad(m, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0});
  AddQuad(m, {-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {0, -1, 0});
  AddQuad(m, {x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}, {0, 0, 1});
  AddQuad(m, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1});
  m.halfExtents = half;
  return m;
}

// A surface of revolution about y: rings from bottom to top, each a (radius, y, normal) profile
// point; `slices` segments around.
struct ProfilePoint {
  float radius;
  float y;
  Vec2 normal;  // (outward, up)
};

void AddRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int slices) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= slices; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
      const float c = std::cos(a), sn = std::sin(a);
      m.vertices.push_back({{p.radius * c, p.y, p.radius * sn},
                            glm::normalize(Vec3(p.normal.x * c, p.normal.y, p.normal.x * sn))});
    }
  }
  const auto ring = static_cast<std::uint32_t>(slices + 1);
  for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(slices); ++s) {
      const std::uint32_t i0 = base + r * ring + s, i1 = i0 + 1, i2 = i0 + ring, i3 = i2 + 1;
      // At a pole a ring shrinks to a point, and half of each quad to nothing: leave it out.
      if (profile[r].radius > 1e-6f) {
        for (std::uint32_t i : {i0, i2, i1}) m.indices.push_back(i);
      }
      if (profile[r + 1].radius > 1e-6f) {
        for (std::uint32_t i : {i1, i2, i3}) m.indices.push_back(i);
      }
    }
  }
}

void AddDisc(MeshData& m, float radius, float y, float up, int slices) {
  const auto centre = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, up, 0}});
  for (int s = 0; s <= slices; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, {0, up, 0}});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(slices); ++s) {
    for (std::uint32_t i : {centre, centre + 1 + s, centre + 2 + s}) m.indices.push_back(i);
  }
}

// A quarter circle of `rings` steps for a hemisphere of `radius` whose centre is at `centreY`;
// `up` is +1 for the top cap and -1 for the bottom one. Points run bottom to top.
std::vector<ProfilePoint> Hemisphere(float radius, float centreY, float up, int rings) {
  std::vector<ProfilePoint> out;
  for (int i = 0; i <= rings; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rings);
    // bottom cap: from the pole (-90 degrees) to the equator; top: equator to the pole
    const float lat = up > 0 ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
    out.push_back({radius * std::cos(lat), centreY + radius * std::sin(lat),
                   {std::cos(lat), std::sin(lat)}});
  }
  return out;
}

constexpr int kSlices = 24;
constexpr int kRings = 8;

}  // namespace

MeshData BuildMesh(std::string_view name) {
  if (name == "cube") return Box({0.5f, 0.5f, 0.5f});
  if (name == "tile") return Box({0.5f, 0.05f, 0.5f});
  if (name == "quad") {
    MeshData m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    m.halfExtents = {0.5f, 0.5f, 0};
    return m;
  }
  if (name == "sphere") {
    MeshData m;
    std::vector<ProfilePoint> profile = Hemisphere(0.5f, 0, -1, kRings);
    const auto top = Hemisphere(0.5f, 0, 1, kRings);
    profile.insert(profile.end(), top.begin() + 1, top.end());
    AddRevolution(m, profile, kSlices);
    m.halfExtents = {0.5f, 0.5f, 0.5f};
    return m;
  }
  if (name == "capsule") {
    MeshData m;
    std::vector<ProfilePoint> profile = Hemisphere(0.5f, -0.5f, -1, kRings);
    const auto top = Hemisphere(0.5f, 0.5f, 1, kRings);
    profile.insert(profile.end(), top.begin(), top.end());  // the equators join by the side
    AddRevolution(m, profile, kSlices);
    m.halfExtents = {0.5f, 1.0f, 0.5f};
    return m;
  }
  if (name == "cylinder") {
    MeshData m;
    AddRevolution(m, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, kSlices);
    AddDisc(m, 0.5f, 1, 1, kSlices);
    AddDisc(m, 0.5f, -1, -1, kSlices);
    m.halfExtents = {0.5f, 1.0f, 0.5f};
    return m;
  }
  return {};
}

}  // namespace engine::render
