#include "engine/core/renderer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <deque>
#include <string>
#include <unordered_map>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
constexpr std::size_t kOwnBits = 8;

// Interned mesh names, numbered in the order first seen; never shrinks, as the names come from a
// few templates and scene files. Read and written on the game thread only, like the renderers.
// Past the last number a renderer's numbers can hold (an absurd data file), new names share one
// entry, which no mesh has, so they are reported as not drawn.
struct MeshNames {
  std::deque<std::string> names;
  std::unordered_map<std::string_view, std::uint16_t> numbers;
};
MeshNames& TheMeshNames() {
  static MeshNames table;
  return table;
}
constexpr std::uint16_t kLastMeshNumber = 0xffff;

std::uint16_t InternMeshName(std::string_view name) {
  MeshNames& t = TheMeshNames();
  if (auto it = t.numbers.find(name); it != t.numbers.end()) return it->second;
  if (t.names.size() >= kLastMeshNumber) {
    if (t.names.size() == kLastMeshNumber) t.names.emplace_back("(too many mesh names)");
    return kLastMeshNumber;
  }
  const auto number = static_cast<std::uint16_t>(t.names.size());
  t.numbers.emplace(t.names.emplace_back(name), number);
  return number;
}

// Materials shared by value (SetMaterialValue). Entries hold them weakly: a value nobody shows any
// more goes, and the expired entries are swept whenever the table has doubled since the last sweep.
class SharedMaterialTable {
 public:
  std::shared_ptr<Material> Get(const Material& value) {
    std::lock_guard lock(mutex_);
    const Key key = KeyOf(value);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
      if (auto live = it->second.lock()) return live;
    }
    auto made = std::make_shared<Material>(value);
    entries_[key] = made;
    if (entries_.size() >= sweepAt_) {
      std::erase_if(entries_, [](const auto& e) { return e.second.expired(); });
      sweepAt_ = std::max<std::size_t>(64, entries_.size() * 2);
    }
    return made;
  }

 private:
  // Bit patterns, so the key means "equal in every channel" exactly as Material's == does for the
  // values a data file can give (it has no NaN).
  using Key = std::array<std::uint32_t, 5>;
  static std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);  // the web build's library has no std::bit_cast
    return u;
  }
  static Key KeyOf(const Material& m) {
    return {Bits(m.color.r), Bits(m.color.g), Bits(m.color.b), Bits(m.color.a),
            static_cast<std::uint32_t>(m.shading)};
  }
  std::mutex mutex_;
  std::map<Key, std::weak_ptr<Material>> entries_;
  std::size_t sweepAt_ = 64;
};

SharedMaterialTable& SharedMaterialValues() {
  static SharedMaterialTable table;
  return table;
}

std::uint16_t DefaultMesh() {
  static const std::uint16_t cube = InternMeshName("cube");
  return cube;
}
}  // namespace

Renderer::Renderer() : mesh_(DefaultMesh()) {}

const std::string& Renderer::Mesh() const { return TheMeshNames().names[mesh_]; }

const std::string& Renderer::MeshName(std::uint16_t number) {
  return TheMeshNames().names.at(number);
}

void Renderer::SetMesh(std::string_view mesh) {
  mesh_ = InternMeshName(mesh);
  Changed();
}

void Renderer::Changed() const {
  if (Listed()) Object().OwnerEngine().RendererChanged(*this);
}

bool Renderer::Own(std::size_t index) const {
  if (index < kOwnBits) return (ownFirst_ >> index) & 1u;
  return more_ && std::find(more_->ownBeyond.begin(), more_->ownBeyond.end(), index) !=
                      more_->ownBeyond.end();
}

void Renderer::SetOwn(std::size_t index) {
  if (index < kOwnBits) {
    ownFirst_ |= static_cast<std::uint8_t>(1u << index);
  } else if (!Own(index)) {
    more_->ownBeyond.push_back(index);  // a slot that far exists, so more_ does
  }
}

std::shared_ptr<Material>* Renderer::Slot(std::size_t index) {
  if (index == 0) return &first_;
  if (!more_ || index > more_->rest.size()) return nullptr;
  return &more_->rest[index - 1];
}

const std::shared_ptr<Material>* Renderer::Slot(std::size_t index) const {
  return const_cast<Renderer*>(this)->Slot(index);
}

std::shared_ptr<Material>& Renderer::GrowTo(std::size_t index) {
  if (index == 0) return first_;
  if (!more_) more_ = std::make_unique<More>();
  if (more_->rest.size() < index) more_->rest.resize(index);
  return more_->rest[index - 1];
}

std::size_t Renderer::MaterialCount() const {
  if (more_ && !more_->rest.empty()) return 1 + more_->rest.size();
  return first_ ? 1 : 0;
}

Material& Renderer::GetMaterial(std::size_t index) {
  std::shared_ptr<Material>& slot = GrowTo(index);
  if (!slot) {
    slot = std::make_shared<Material>();
    SetOwn(index);
    if (index == 0) Changed();
  } else if (!Own(index)) {
    slot = std::make_shared<Material>(*slot);
    SetOwn(index);
    if (index == 0) Changed();
  }
  return *slot;
}

const Material* Renderer::MaterialAt(std::size_t index) const {
  const std::shared_ptr<Material>* slot = Slot(index);
  return slot ? slot->get() : nullptr;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  first_ = materials.empty() ? nullptr : std::move(materials.front());
  more_.reset();
  if (materials.size() > 1) {
    more_ = std::make_unique<More>();
    more_->rest.assign(std::make_move_iterator(materials.begin() + 1),
                       std::make_move_iterator(materials.end()));
  }
  ownFirst_ = 0;
  Changed();
}

std::vector<std::shared_ptr<Material>> Renderer::SharedMaterials() const {
  std::vector<std::shared_ptr<Material>> out;
  const std::size_t n = MaterialCount();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(*Slot(i));
  return out;
}

bool Renderer::HasOwnMaterial(std::size_t index) const {
  const std::shared_ptr<Material>* slot = Slot(index);
  return slot && *slot && Own(index);
}

void Renderer::SetMaterialValue(std::size_t index, const Material& value) {
  if (HasOwnMaterial(index)) {
    GetMaterial(index) = value;
    return;
  }
  GrowTo(index) = SharedMaterialValues().Get(value);
  if (index == 0) Changed();
}

namespace {
bool CanBeMain(const Engine& e, const Camera& c) {
  const SceneObject& o = c.Object();
  const Scene* s = &o.OwnerScene();
  return c.Enabled() && !c.IsDestroyQueued() && !o.IsDestroyQueued() && o.ActiveInHierarchy() &&
         (s == &e.ActiveScene() || s == &e.KeptScene());
}
}  // namespace

Camera* Camera::Main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  Camera* first = nullptr;
  bool more = false;
  for (Component* c : e->Cameras()) {
    auto* camera = static_cast<Camera*>(c);
    if (!CanBeMain(*e, *camera)) continue;
    if (first) {
      more = true;
      break;
    }
    first = camera;
  }
  if (!more) return first;
  // Two or more could be: the first in hierarchy order wins, which only a walk tells.
  for (Camera* c : e->FindObjectsOfType<Camera>()) {
    if (CanBeMain(*e, *c)) return c;
  }
  return nullptr;
}

}  // namespace engine
