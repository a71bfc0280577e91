#pragma once
// The base of everything that can be destroyed and referred to weakly: scene objects, components
// and data assets. Names belong to scene objects and data assets; a component goes by its object's. A `Ref<T>` knows when its target is destroyed: `if (ref)` is false from then on,
// and it never dangles.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/life_token.hpp"

namespace engine {

/// Stops the program with a sentence when an engine contract is broken. Stays on in release
/// builds; outside input is never checked with it.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
#define HOPFILL_ASSERT(cond, message) \
  ((cond) ? void(0) : ::engine::AssertFailed(#cond, message, __FILE__, __LINE__))

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    if (lifeSlot_ != kNoSlot && lifeSlot_ != kDeadSlot) detail::ReleaseLifeSlot(lifeSlot_);
  }

  /// False once the object has been destroyed (at the end of the frame of its Destroy).
  [[nodiscard]] bool IsAlive() const { return lifeSlot_ != kDeadSlot; }
  /// The token every reference to this object watches. The slot is taken on first use: most
  /// objects of a large board are never referenced.
  [[nodiscard]] engine::LifeToken LifeToken() const {
    if (lifeSlot_ == kNoSlot) lifeSlot_ = detail::AcquireLifeSlot();
    return {lifeSlot_, detail::LifeGenerations()[lifeSlot_]};
  }

 protected:
  /// Marks the object dead for every reference; called by the engine when it really goes.
  void MarkDead() {
    if (lifeSlot_ != kNoSlot && lifeSlot_ != kDeadSlot) detail::ReleaseLifeSlot(lifeSlot_);
    lifeSlot_ = kDeadSlot;  // a reference made from now on sees it dead at once
  }

 private:
  static constexpr std::uint32_t kNoSlot = 0xffffffffu;  // alive, never referenced
  static constexpr std::uint32_t kDeadSlot = 0;

  mutable std::uint32_t lifeSlot_ = kNoSlot;
};

/// A weak reference. `T` must offer `LifeToken()`: objects, components, transforms.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null reference reads naturally as `= nullptr`
  Ref(T* target) {        // NOLINT: implicit, like a pointer
    if (target) {
      ptr_ = target;
      life_ = target->LifeToken();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.Token()) {}  // NOLINT

  [[nodiscard]] explicit operator bool() const { return ptr_ != nullptr && life_.Alive(); }
  [[nodiscard]] T* Get() const { return *this ? ptr_ : nullptr; }
  T* operator->() const {
    HOPFILL_ASSERT(*this, "Dereferenced a reference to a destroyed or missing object");
    return ptr_;
  }
  T& operator*() const { return *operator->(); }

  /// Two references are equal when they name the same target (both absent counts as equal).
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

  // For conversions between reference types; not for general use.
  [[nodiscard]] T* Raw() const { return ptr_; }
  [[nodiscard]] const engine::LifeToken& Token() const { return life_; }

 private:
  T* ptr_ = nullptr;
  engine::LifeToken life_;
};

}  // namespace engine
