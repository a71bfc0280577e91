#include "engine/core/core_types.hpp"

#include "engine/core/renderer.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {
namespace {

Material FirstMaterial(const Renderer& r) {
  const Material* m = r.MaterialAt(0);
  return m ? *m : Material{};
}

// A data file sets one value of a renderer's first material; the renderer decides whether that
// makes a material of its own or shares one with equal values.
template <typename T>
auto MaterialGetter(T Material::*member) {
  return [member](const Renderer& r) { return FirstMaterial(r).*member; };
}
template <typename T>
auto MaterialSetter(T Material::*member) {
  return [member](Renderer& r, T value) {
    Material m = FirstMaterial(r);
    m.*member = value;
    r.SetMaterialValue(0, m);
  };
}

}  // namespace

void RegisterCoreTypes(TypeRegistry& registry) {
  registry.RegisterEnum<Shading>("Shading", {{"lit", Shading::Lit}, {"unlit", Shading::Unlit}});
  registry.RegisterComponent<Renderer>("Renderer")
      .Property("mesh", &Renderer::Mesh, [](Renderer& r, std::string m) { r.SetMesh(m); })
      .Property("color", MaterialGetter(&Material::color), MaterialSetter(&Material::color))
      .Property("shading", MaterialGetter(&Material::shading), MaterialSetter(&Material::shading));
  registry.RegisterComponent<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("background", &Camera::background);
}

}  // namespace engine
