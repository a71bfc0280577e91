#pragma once
// A move-only `void()` callable that keeps small captures inline, so storing a completion
// callback allocates nothing. Captures up to kInlineBytes (a few pointers and a colour) stay
// inline; larger ones go to the heap, which works but costs an allocation per tween.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

class TweenCallback {
 public:
  static constexpr std::size_t kInlineBytes = 48;

  TweenCallback() = default;
  TweenCallback(std::nullptr_t) {}  // NOLINT: "no callback" reads naturally as nullptr

  template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, TweenCallback> && std::is_invocable_v<std::decay_t<F>&>)
  TweenCallback(F&& f) {  // NOLINT: implicit, like std::function
    using Fn = std::decay_t<F>;
    if constexpr (FitsInline<Fn>()) {
      ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
      ops_ = &kInlineOps<Fn>;
    } else {
      *reinterpret_cast<Fn**>(storage_) = new Fn(std::forward<F>(f));
      ops_ = &kHeapOps<Fn>;
    }
  }

  TweenCallback(TweenCallback&& other) noexcept { MoveFrom(other); }
  TweenCallback& operator=(TweenCallback&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  TweenCallback(const TweenCallback&) = delete;
  TweenCallback& operator=(const TweenCallback&) = delete;
  ~TweenCallback() { Reset(); }

  [[nodiscard]] explicit operator bool() const { return ops_ != nullptr; }
  void operator()() { ops_->invoke(storage_); }
  void Reset() {
    if (ops_) {
      ops_->destroy(storage_);
      ops_ = nullptr;
    }
  }
  /// Whether the callable lives on the heap (its captures were too large to keep inline).
  [[nodiscard]] bool OnHeap() const { return ops_ != nullptr && ops_->heap; }

 private:
  struct Ops {
    void (*invoke)(void*);
    void (*move)(void* from, void* to);  // constructs at `to`, leaves `from` destroyed
    void (*destroy)(void*);
    bool heap;
  };

  template <typename Fn>
  static constexpr bool FitsInline() {
    return sizeof(Fn) <= kInlineBytes && alignof(Fn) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<Fn>;
  }

  template <typename Fn>
  static constexpr Ops kInlineOps{
      [](void* p) { (*static_cast<Fn*>(p))(); },
      [](void* from, void* to) {
        ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
        static_cast<Fn*>(from)->~Fn();
      },
      [](void* p) { static_cast<Fn*>(p)->~Fn(); },
      false};

  template <typename Fn>
  static constexpr Ops kHeapOps{
      [](void* p) { (**static_cast<Fn**>(p))(); },
      [](void* from, void* to) { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
      [](void* p) { delete *static_cast<Fn**>(p); },
      true};

  void MoveFrom(TweenCallback& other) noexcept {
    if (other.ops_) {
      other.ops_->move(other.storage_, storage_);
      ops_ = other.ops_;
      other.ops_ = nullptr;
    }
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
