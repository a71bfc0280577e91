#pragma once
// What a scene object looks like: a mesh drawn with a material. The renderer backend reads these;
// the scene never knows whether anything is drawn, so all of it works headless.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

namespace engine {

/// How a material is shaded: lit by the scene's light, or drawn in its flat colour.
enum class Shading : std::uint8_t { Lit, Unlit };

/// A material: a colour and the shading it is drawn with. Small on purpose: every tile of a board
/// owns one (see Renderer).
struct Material {
  Color color = Color::White();
  Shading shading = Shading::Lit;
  friend bool operator==(const Material&, const Material&) = default;
};

/// Draws `mesh` ("cube", "tile", "sphere", "capsule", "cylinder", "quad", ...; the backend's
/// list) at its object's transform. A renderer starts with shared materials; the first call to
/// GetMaterial() gives it its own copy, so changing one renderer's colour leaves the others be.
class Renderer : public Component {
 public:
  static constexpr std::uint32_t kDrawList = kListRenderer;
  Renderer();

  /// Mesh names are few and repeat on every tile of a board, so each is kept once and a renderer
  /// holds its number.
  [[nodiscard]] const std::string& Mesh() const;
  void SetMesh(std::string_view mesh);
  /// The number of its mesh's name: equal numbers, equal names; the numbers count up from 0.
  [[nodiscard]] std::uint16_t MeshNumber() const { return mesh_; }
  /// The name a mesh number stands for.
  [[nodiscard]] static const std::string& MeshName(std::uint16_t number);

  /// The renderer's own material at `index` (copied from the shared one on first use).
  /// Makes a default material if the renderer has none.
  Material& GetMaterial(std::size_t index = 0);
  /// The materials as they are now (shared or own), for drawing.
  [[nodiscard]] const Material* MaterialAt(std::size_t index = 0) const;
  [[nodiscard]] std::size_t MaterialCount() const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  [[nodiscard]] std::vector<std::shared_ptr<Material>> SharedMaterials() const;
  [[nodiscard]] bool HasOwnMaterial(std::size_t index = 0) const;
  /// What a data file or a live edit does: an own material is changed in place; otherwise the
  /// renderer shows `value` through one material shared by every renderer given an equal value
  /// this way (the thousands of tiles of a board built from one template share it until each is
  /// recoloured).
  void SetMaterialValue(std::size_t index, const Material& value);

 private:
  // Tells the draw list, which keeps the first material and the mesh beside it.
  void Changed() const;
  [[nodiscard]] bool Own(std::size_t index) const;
  void SetOwn(std::size_t index);
  [[nodiscard]] std::shared_ptr<Material>* Slot(std::size_t index);
  [[nodiscard]] const std::shared_ptr<Material>* Slot(std::size_t index) const;
  std::shared_ptr<Material>& GrowTo(std::size_t index);

  // The small fields first, where they fill the base's padding: a board has two renderers a tile.
  // Which materials are this renderer's own copies, a bit each for the first 8.
  std::uint8_t ownFirst_ = 0;
  std::uint16_t mesh_;  // the number of its interned name
  // Nearly every renderer has one material: it is kept inline, and only renderers with more pay
  // for the list of the rest.
  std::shared_ptr<Material> first_;
  struct More {
    std::vector<std::shared_ptr<Material>> rest;  // materials 1 and up
    std::vector<std::size_t> ownBeyond;           // own copies at index 8 and up
  };
  std::unique_ptr<More> more_;
};

/// The camera the scene is seen through. The first enabled one is the main camera.
class Camera : public Component {
 public:
  static constexpr std::uint32_t kDrawList = kListDrawPass | kListCamera;
  /// The first enabled camera, in hierarchy order, on an object active in the hierarchy and not
  /// being destroyed, in the active scene and then the kept one. Read from the cameras the
  /// engine keeps as they come and go, so a change shows at once and no call walks the scene.
  [[nodiscard]] static Camera* Main();
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  Color background{0.19f, 0.3f, 0.47f, 1};
};

}  // namespace engine
