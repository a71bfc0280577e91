#include "engine/core/core_types.hpp"

#include "engine/core/renderer.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

void RegisterCoreTypes(TypeRegistry& registry) {
  registry.RegisterEnum<Shading>("Shading", {{"lit", Shading::Lit}, {"unlit", Shading::Unlit}});
  const auto materialOf = [](const Renderer& r) {
    const Material* m = r.MaterialAt(0);
    return m ? *m : Material{};
  };
  registry.RegisterComponent<Renderer>("Renderer")
      .Property("mesh", &Renderer::Mesh, [](Renderer& r, std::string m) { r.SetMesh(m); })
      .Property(
          "color", [materialOf](const Renderer& r) { return materialOf(r).color; },
          [materialOf](Renderer& r, Color c) {
            Material m = materialOf(r);
            m.color = c;
            r.SetMaterialValue(0, m);
          })
      .Property(
          "shading", [materialOf](const Renderer& r) { return materialOf(r).shading; },
          [materialOf](Renderer& r, Shading s) {
            Material m = materialOf(r);
            m.shading = s;
            r.SetMaterialValue(0, m);
          });
  registry.RegisterComponent<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("background", &Camera::background);
}

}  // namespace engine
