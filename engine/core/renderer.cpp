#include "engine/core/renderer.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
constexpr std::size_t kOwnBits = 64;
}  // namespace

bool Renderer::Own(std::size_t index) const {
  if (index < kOwnBits) return (ownFirst_ >> index) & 1u;
  return ownBeyond_ && std::find(ownBeyond_->begin(), ownBeyond_->end(), index) != ownBeyond_->end();
}

void Renderer::SetOwn(std::size_t index) {
  if (index < kOwnBits) {
    ownFirst_ |= std::uint64_t{1} << index;
  } else if (!Own(index)) {
    if (!ownBeyond_) ownBeyond_ = std::make_unique<std::vector<std::size_t>>();
    ownBeyond_->push_back(index);
  }
}

Material& Renderer::GetMaterial(std::size_t index) {
  if (materials_.size() <= index) materials_.resize(index + 1);
  if (!materials_[index]) {
    materials_[index] = std::make_shared<Material>();
    SetOwn(index);
  } else if (!Own(index)) {
    materials_[index] = std::make_shared<Material>(*materials_[index]);
    SetOwn(index);
  }
  return *materials_[index];
}

const Material* Renderer::MaterialAt(std::size_t index) const {
  return index < materials_.size() ? materials_[index].get() : nullptr;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  ownFirst_ = 0;
  ownBeyond_.reset();
}

bool Renderer::HasOwnMaterial(std::size_t index) const {
  return index < materials_.size() && Own(index);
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
