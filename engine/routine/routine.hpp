#pragma once
// Routines: timed behaviour written as C++20 coroutines and hosted by a component.
//
//   engine::Routine Blink(Light& l) {
//     for (;;) {
//       l.Toggle();
//       co_await engine::WaitForSeconds{0.5f};   // scaled game time
//     }
//   }
//   host.StartRoutine(Blink(light));             // runs at once up to the first wait
//
// A routine may start another on the same host with `co_await engine::Start(Child(...))`: the child
// runs at once up to its first wait (or its end), then the parent goes on, exactly as a nested call
// would, but the scheduler runs them from its own loop, so a chain of a million nested starts costs
// heap frames, not native stack. Calling `host.StartRoutine` from inside a routine also works; it
// nests on the native stack once per call, which is fine for shallow use.
//
// Waits and when they resume, within the frame's routine step (after OnUpdate):
//   WaitForSeconds{s}          the first frame in which scaled time has advanced by s or more;
//                              never earlier; held while the time scale is 0
//   WaitForSecondsRealtime{s}  likewise in real (unscaled) time
//   NextFrame{}                the next frame
//   WaitForEndOfFrame{}        the end of this frame (after late update and drawing)
//   WaitUntil{pred}            the first routine step in which pred() is true (checked once a frame,
//                              starting with the next frame)
//   WaitWhile{pred}            the first routine step in which pred() is false
// Stopping a routine (StopRoutine, StopAllRoutines, its host destroyed or its object deactivated)
// destroys its frame at once, running its locals' destructors; a routine stopped while it runs is
// destroyed when it next suspends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;
class Routine;

enum class WaitKind : std::uint8_t { None, ScaledTime, RealTime, NextFrame, EndOfFrame, Condition };

struct RoutinePromise {
  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception();

  // Frames come from a free list: a burst of a million routines must not hit the allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // Kept small: a burst of nested starts keeps one frame alive per level of nesting.
  Component* host = nullptr;
  std::uint32_t slot = 0;  // its entry in the scheduler's table; 0 until it first waits
  bool running = false;
  bool stopped = false;
  bool onStack = false;
};

using RoutineCoroutine = std::coroutine_handle<RoutinePromise>;

/// A routine not yet started. Move-only; destroying an unstarted routine frees its frame.
class [[nodiscard]] Routine {
 public:
  using promise_type = RoutinePromise;
  Routine() = default;
  explicit Routine(RoutineCoroutine h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  [[nodiscard]] bool Valid() const { return static_cast<bool>(handle_); }
  RoutineCoroutine Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  RoutineCoroutine handle_;
};

/// Names a started routine; stale once it has ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), gen_(generation) {}
  [[nodiscard]] std::uint32_t Slot() const { return slot_; }
  [[nodiscard]] std::uint32_t Generation() const { return gen_; }
  [[nodiscard]] bool Empty() const { return gen_ == 0; }

 private:
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;  // 0: no routine
};

// ---- waits ----------------------------------------------------------------------------------

struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

struct WaitForSeconds : WaitBase {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(RoutineCoroutine h) const;
};

struct WaitForSecondsRealtime : WaitBase {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(RoutineCoroutine h) const;
};

struct NextFrame : WaitBase {
  void await_suspend(RoutineCoroutine h) const;
};

struct WaitForEndOfFrame : WaitBase {
  void await_suspend(RoutineCoroutine h) const;
};

struct WaitUntil : WaitBase {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(RoutineCoroutine h);
};

struct WaitWhile : WaitBase {
  std::function<bool()> predicate;
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(RoutineCoroutine h);
};

/// `co_await Start(child)` inside a routine: starts `child` on the same host, runs it up to its
/// first wait or its end, then resumes the parent. Holds nothing but the child, so that a routine
/// that starts many children keeps a small frame.
struct [[nodiscard]] Start {
  RoutineCoroutine child;
  explicit Start(Routine&& r) : child(r.Release()) {}
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;
  ~Start() {
    if (child) child.destroy();  // never awaited
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineCoroutine parent);
  void await_resume() const noexcept {}
};

/// `co_await StartOn(host, child)`: the same, with the child hosted by another component.
struct [[nodiscard]] StartOn {
  Component* host;
  RoutineCoroutine child;
  StartOn(Component& h, Routine&& r) : host(&h), child(r.Release()) {}
  StartOn(const StartOn&) = delete;
  StartOn& operator=(const StartOn&) = delete;
  ~StartOn() {
    if (child) child.destroy();
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineCoroutine parent);
  void await_resume() const noexcept {}
};

}  // namespace engine

#include "engine/routine/scheduler.hpp"  // the inline awaiters
