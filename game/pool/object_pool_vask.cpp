/*
 * Maps pool ids back to pool addresses and tracks which objects a push is switching off. A pool
 * takes a slot when registered, lookups succeed only while slot and generation both match, and
 * unregistering retires the id. Template copies are also built here, in the current engine's
 * active scene.
 */
#include "game/pool/object_pool_vask.hpp"

#include <algorithm>

namespace hopfill::pool_detail {

namespace {

struct Slot {
  void* pool = nullptr;
  std::uint32_t generation = 1;
};
// Slot 0 is never used, so a default PoolId is stale. Never freed: pools held in static fields
// unregister after every function-local static has gone.
std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>(1);
  return *slots;
}
std::vector<std::uint32_t>& FreeSlots() {
  static auto* free = new std::vector<std::uint32_t>();
  return *free;
}

std::vector<const void*>& BeingPushed() {
  static auto* objects = new std::vector<const void*>();
  return *objects;
}

}  // namespace

PushScope::PushScope(const void* object) { BeingPushed().push_back(object); }
// Removes the last entry, not a named one, so scopes must end in reverse order of creation, as
// nested pushes do.
PushScope::~PushScope() { BeingPushed().pop_back(); }
bool PushScope::Pushing(const void* object) {
  const std::vector<const void*>& v = BeingPushed();
  return std::find(v.begin(), v.end(), object) != v.end();
}

PoolId RegisterPool(void* pool) {
  std::vector<Slot>& slots = Slots();
  std::uint32_t index = 0;
  // A reused slot already carries a raised generation: after {1, 1} is unregistered, the next pool
  // gets {1, 2}.
  if (!FreeSlots().empty()) {
    index = FreeSlots().back();
    FreeSlots().pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].pool = pool;
  return {index, slots[index].generation};
}

void UnregisterPool(PoolId id) {
  std::vector<Slot>& slots = Slots();
  // Stops a repeated unregister from listing the slot as free twice, which would give two pools
  // one slot.
  if (id.slot == 0 || id.slot >= slots.size() || slots[id.slot].generation != id.generation) return;
  slots[id.slot].pool = nullptr;
  ++slots[id.slot].generation;
  FreeSlots().push_back(id.slot);
}

void* FindPool(PoolId id) {
  const std::vector<Slot>& slots = Slots();
  if (id.slot == 0 || id.slot >= slots.size() || slots[id.slot].generation != id.generation) {
    return nullptr;
  }
  return slots[id.slot].pool;
}

engine::SceneObject& BuildCopy(const engine::ObjectTemplate& tmpl) {
  HOPFILL_ASSERT(static_cast<bool>(tmpl.build), "A pool was given a template without a builder");
  engine::Engine& e = engine::Engine::Current();
  // Stays open until the builder has returned, so the whole copy is made inside it.
  engine::Engine::ConstructionScope scope(e);
  return tmpl.build(e, e.ActiveScene());
}

}  // namespace hopfill::pool_detail
