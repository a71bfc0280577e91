/*
 * Hands out indices into the generation table, reusing the most recently released slot before
 * growing it.
 */
#include "engine/core/life_token.hpp"

namespace engine::detail {

namespace {
std::vector<std::uint32_t>& FreeSlots() {
  static std::vector<std::uint32_t> free;
  return free;
}
}  // namespace

std::uint32_t AcquireLifeSlot() {
  std::vector<std::uint32_t>& free = FreeSlots();
  if (!free.empty()) {
    const std::uint32_t slot = free.back();
    free.pop_back();
    return slot;
  }
  std::vector<std::uint32_t>& generations = LifeGenerations();
  // The table starts with two entries, so the first slot made here is 2.
  generations.push_back(0);
  return static_cast<std::uint32_t>(generations.size() - 1);
}

void ReleaseLifeSlot(std::uint32_t slot) {
  ++LifeGenerations()[slot];
  FreeSlots().push_back(slot);
}

}  // namespace engine::detail
