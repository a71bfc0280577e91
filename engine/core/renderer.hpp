#pragma once
// What a scene object looks like: a mesh drawn with a material. The renderer backend reads these;
// the scene never knows whether anything is drawn, so all of it works headless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

namespace engine {

/// A material: a colour and the name of the shading it is drawn with ("lit" or "unlit").
struct Material {
  std::string name = "Default";
  Color color = Color::White();
  std::string shading = "lit";
};

/// Draws `mesh` ("cube", "tile", "sphere", "capsule", "cylinder", "quad", ...; the backend's
/// list) at its object's transform. A renderer starts with shared materials; the first call to
/// GetMaterial() gives it its own copy, so changing one renderer's colour leaves the others be.
class Renderer : public Component {
 public:
  [[nodiscard]] const std::string& Mesh() const { return mesh_; }
  void SetMesh(std::string mesh) { mesh_ = std::move(mesh); }

  /// The renderer's own material at `index` (copied from the shared one on first use).
  /// Makes a default material if the renderer has none.
  Material& GetMaterial(std::size_t index = 0);
  /// The materials as they are now (shared or own), for drawing.
  [[nodiscard]] const Material* MaterialAt(std::size_t index = 0) const;
  [[nodiscard]] std::size_t MaterialCount() const { return materials_.size(); }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& SharedMaterials() const {
    return materials_;
  }
  [[nodiscard]] bool HasOwnMaterial(std::size_t index = 0) const;

 private:
  std::string mesh_ = "cube";
  [[nodiscard]] bool Own(std::size_t index) const;
  void SetOwn(std::size_t index);

  std::vector<std::shared_ptr<Material>> materials_;
  // Which materials are this renderer's own copies: a bit each for the first 64 (a board has a
  // renderer or two per tile, and a vector of flags would cost each a heap block), the rest
  // beyond, which no authored renderer has, in a list.
  std::uint64_t ownFirst_ = 0;
  std::unique_ptr<std::vector<std::size_t>> ownBeyond_;
};

/// The camera the scene is seen through. The first enabled one is the main camera.
class Camera : public Component {
 public:
  [[nodiscard]] static Camera* Main();
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  Color background{0.19f, 0.3f, 0.47f, 1};
};

}  // namespace engine
