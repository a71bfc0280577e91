#pragma once
// Whether an object still lives, told by eight bytes that copy freely. Every object that is ever
// referred to weakly takes a slot in one table of generations; its death advances the slot's
// generation, so every token made before reads dead, and the slot is used again by a later object
// under the new generation. A board has hundreds of thousands of referenced objects: a token costs
// them no heap block and no reference count.
//
// The table belongs to the game thread, as the objects do.
#include <cstdint>
#include <vector>

namespace engine {

namespace detail {
// Slot 0 is always dead: the null token and objects already dead use it. Slot 1 never dies.
inline std::vector<std::uint32_t>& LifeGenerations() {
  static std::vector<std::uint32_t> generations{1, 0};
  return generations;
}
std::uint32_t AcquireLifeSlot();
void ReleaseLifeSlot(std::uint32_t slot);
}  // namespace detail

class LifeToken {
 public:
  /// A token of nothing: never alive.
  LifeToken() = default;
  /// A token that is always alive, for a listener or target that no object owns.
  [[nodiscard]] static LifeToken Forever() { return LifeToken(1, 0); }

  [[nodiscard]] bool Alive() const { return detail::LifeGenerations()[slot_] == generation_; }
  [[nodiscard]] bool operator*() const { return Alive(); }
  /// Starts loading what Alive() reads, for a walk over many tokens of objects far apart.
  void Prefetch() const { __builtin_prefetch(detail::LifeGenerations().data() + slot_); }

 private:
  friend class Object;
  LifeToken(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
