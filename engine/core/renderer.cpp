#include "engine/core/renderer.hpp"

#include "engine/core/engine.hpp"

namespace engine {

Material& Renderer::GetMaterial(std::size_t index) {
  if (materials_.size() <= index) {
    materials_.resize(index + 1);
    own_.resize(index + 1, false);
  }
  if (!materials_[index]) {
    materials_[index] = std::make_shared<Material>();
    own_[index] = true;
  } else if (!own_[index]) {
    materials_[index] = std::make_shared<Material>(*materials_[index]);
    own_[index] = true;
  }
  return *materials_[index];
}

const Material* Renderer::MaterialAt(std::size_t index) const {
  return index < materials_.size() ? materials_[index].get() : nullptr;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  own_.assign(materials_.size(), false);
}

bool Renderer::HasOwnMaterial(std::size_t index) const {
  return index < own_.size() && own_[index];
}

Camera* Camera::Main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  for (Camera* c : e->FindObjectsOfType<Camera>()) {
    if (c->Enabled()) return c;
  }
  return nullptr;
}

}  // namespace engine
