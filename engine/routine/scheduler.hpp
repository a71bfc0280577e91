#pragma once
// Runs the routines of one engine: starts them, keeps their waits, resumes them in the frame's
// routine step and at the end of the frame, and stops them. One per Engine; game code reaches it
// through Component::StartRoutine and the wait awaitables.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.hpp"  // HOPFILL_ASSERT
#include "engine/routine/routine.hpp"

namespace engine {

class Time;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(&time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Starts `routine` on `host` and runs it at once up to its first wait or its end.
  RoutineHandle Start(Component& host, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(Component& host);
  [[nodiscard]] bool IsRunning(const RoutineHandle& handle) const;

  /// The frame's routine step: resumes every routine whose wait has ended (timed waits, next
  /// frame, conditions), in the order they began waiting. Waits begun during this step are
  /// looked at from the next frame on.
  void ResumeReady();
  /// Resumes the routines waiting for the end of this frame.
  void ResumeEndOfFrame();
  /// Stops every routine (engine shutdown).
  void StopEverything();

  [[nodiscard]] std::size_t LiveCount() const { return live_; }
  [[nodiscard]] std::size_t WaitingCount() const;

  // Used by the awaitables.
  void WaitScaled(RoutineCoroutine h, float seconds);
  void WaitReal(RoutineCoroutine h, float seconds);
  void WaitNextFrame(RoutineCoroutine h);
  void WaitEndOfFrame(RoutineCoroutine h);
  void WaitCondition(RoutineCoroutine h, std::function<bool()> predicate, bool resumeWhen);
  /// Pushes a child started by `co_await Start(...)`; the run loop resumes it next.
  void PushChild(RoutineCoroutine parent, RoutineCoroutine h) {
    if (!h) return;  // nothing to run: the parent goes on
    RoutinePromise& p = h.promise();
    p.host = parent.promise().host;  // same host: it is already marked as hosting routines
    p.onStack = true;
    ++live_;
    stack_.push_back(h);
  }
  void PushChildOn(Component& host, RoutineCoroutine child);
  void OnFinalSuspend(RoutineCoroutine h) { Suspended(h); }
  /// How many routines `host` has now (tests and tools; scans the scheduler).
  [[nodiscard]] int CountFor(const Component& host) const;

  /// The scheduler whose loop is running the routine `h` (for the awaitables: a routine only
  /// ever runs inside its scheduler's loop, so the frame need not carry a pointer to it).
  [[nodiscard]] static RoutineScheduler& Of(RoutineCoroutine /*h*/) {
    HOPFILL_ASSERT(running_ != nullptr, "A routine was resumed outside its scheduler");
    return *running_;
  }

 private:
  struct Slot {
    RoutineCoroutine handle;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
  };
  // Every wait remembers the frame it began in: nothing resumes in the frame it started waiting.
  struct TimedEntry {
    std::uint32_t slot, generation;
    std::int64_t frame;
    double start;
    float seconds;  // compared at float precision, the precision it was given in
  };
  struct PlainEntry {
    std::uint32_t slot, generation;
    std::int64_t frame;
  };
  struct ConditionEntry {
    std::uint32_t slot, generation;
    std::int64_t frame;
    std::function<bool()> predicate;
    bool resumeWhen;
  };

  void Adopt(Component& host, RoutineCoroutine h);
  RoutineHandle AssignSlot(RoutineCoroutine h);
  void RunStack(std::size_t base);
  void ResumeNow(RoutineCoroutine h);
  void Destroy(RoutineCoroutine h);
  void Suspended(RoutineCoroutine h) {
    // The routine suspending is always the one on top: the loop only ever resumes the top.
    stack_.pop_back();
    h.promise().onStack = false;
  }
  [[nodiscard]] RoutineCoroutine Live(std::uint32_t slot, std::uint32_t generation) const;
  RoutineHandle HandleOf(RoutineCoroutine h);
  template <typename Entry, typename Ready>
  void ResumeList(std::vector<Entry>& list, Ready ready);

  static thread_local RoutineScheduler* running_;  // the scheduler whose loop runs now
  const Time* time_;
  std::vector<Slot> slots_{Slot{}};  // slot 0 is never used, so a zero handle means none
  std::uint32_t freeSlot_ = 0;
  std::vector<RoutineCoroutine> stack_;
  std::vector<TimedEntry> scaled_, real_;
  std::vector<PlainEntry> nextFrame_, endOfFrame_;
  std::vector<ConditionEntry> conditions_;
  std::size_t live_ = 0;
};

// The hot awaiters, inline: a burst of nested starts runs through these a million times.
inline void Start::await_suspend(RoutineCoroutine parent) {
  RoutineScheduler::Of(parent).PushChild(parent, std::exchange(child, {}));
}

inline void StartOn::await_suspend(RoutineCoroutine parent) {
  RoutineScheduler::Of(parent).PushChildOn(*host, std::exchange(child, {}));
}

inline void RoutinePromise::FinalAwaiter::await_suspend(RoutineCoroutine h) noexcept {
  RoutineScheduler::Of(h).OnFinalSuspend(h);
}

}  // namespace engine
