#include "engine/routine/scheduler.hpp"

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

void RoutineScheduler::Adopt(Component& host, RoutineCoroutine h) {
  RoutinePromise& p = h.promise();
  p.host = &host;
  host.hostedRoutines_ = true;
  ++live_;
}

void RoutineScheduler::PushChildOn(Component& host, RoutineCoroutine h) {
  if (!h) return;
  Adopt(host, h);
  stack_.push_back(h);
  h.promise().onStack = true;
}

int RoutineScheduler::CountFor(const Component& host) const {
  int n = 0;
  for (RoutineCoroutine h : stack_) n += h.promise().host == &host && !h.promise().stopped;
  for (std::uint32_t i = 1; i < slots_.size(); ++i) {
    const RoutineCoroutine h = slots_[i].handle;
    n += h && h.promise().host == &host && !h.promise().onStack && !h.promise().stopped;
  }
  return n;
}

RoutineHandle RoutineScheduler::AssignSlot(RoutineCoroutine h) {
  RoutinePromise& p = h.promise();
  if (p.slot != 0) return {p.slot, slots_[p.slot].generation};
  std::uint32_t slot;
  if (freeSlot_ != 0) {
    slot = freeSlot_;
    freeSlot_ = slots_[slot].nextFree;
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  slots_[slot].handle = h;
  p.slot = slot;
  return {slot, slots_[slot].generation};
}

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
  if (!routine.Valid()) return {};
  RoutineCoroutine h = routine.Release();
  Adopt(host, h);
  // A routine started from plain code gets its handle at once; nested ones only when they wait,
  // so a burst of starts that end at once never touches the table.
  const RoutineHandle handle = AssignSlot(h);
  const std::size_t base = stack_.size();
  stack_.push_back(h);
  h.promise().onStack = true;
  RunStack(base);
  return handle;
}

thread_local RoutineScheduler* RoutineScheduler::running_ = nullptr;

void RoutineScheduler::RunStack(std::size_t base) {
  // Nested loops (a routine that calls StartRoutine) may belong to another engine's scheduler.
  RoutineScheduler* const outer = running_;
  running_ = this;
  struct Restore {
    RoutineScheduler* outer;
    ~Restore() { running_ = outer; }
  } restore{outer};
  while (stack_.size() > base) {
    RoutineCoroutine h = stack_.back();
    RoutinePromise& p = h.promise();
    if (p.stopped) {
      stack_.pop_back();
      p.onStack = false;
      Destroy(h);
      continue;
    }
    p.running = true;
    h.resume();
    p.running = false;
    if (h.done()) {
      Destroy(h);
    } else if (p.stopped && !p.onStack) {
      Destroy(h);  // stopped while it ran, and it has now suspended at a wait
    }
  }
}

RoutineHandle RoutineScheduler::HandleOf(RoutineCoroutine h) { return AssignSlot(h); }

void RoutineScheduler::WaitScaled(RoutineCoroutine h, float seconds) {
  Suspended(h);
  const RoutineHandle id = HandleOf(h);
  scaled_.push_back({id.Slot(), id.Generation(), time_->Frames(), time_->ScaledTime(), seconds});
}

void RoutineScheduler::WaitReal(RoutineCoroutine h, float seconds) {
  Suspended(h);
  const RoutineHandle id = HandleOf(h);
  real_.push_back({id.Slot(), id.Generation(), time_->Frames(), time_->RealTime(), seconds});
}

void RoutineScheduler::WaitNextFrame(RoutineCoroutine h) {
  Suspended(h);
  const RoutineHandle id = HandleOf(h);
  nextFrame_.push_back({id.Slot(), id.Generation(), time_->Frames()});
}

void RoutineScheduler::WaitEndOfFrame(RoutineCoroutine h) {
  Suspended(h);
  const RoutineHandle id = HandleOf(h);
  endOfFrame_.push_back({id.Slot(), id.Generation(), time_->Frames()});
}

void RoutineScheduler::WaitCondition(RoutineCoroutine h, std::function<bool()> predicate,
                                     bool resumeWhen) {
  Suspended(h);
  const RoutineHandle id = HandleOf(h);
  conditions_.push_back(
      {id.Slot(), id.Generation(), time_->Frames(), std::move(predicate), resumeWhen});
}

RoutineCoroutine RoutineScheduler::Live(std::uint32_t slot, std::uint32_t generation) const {
  if (slot == 0 || slot >= slots_.size()) return {};
  const Slot& s = slots_[slot];
  return s.generation == generation ? s.handle : RoutineCoroutine{};
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
  return static_cast<bool>(Live(handle.Slot(), handle.Generation()));
}

void RoutineScheduler::ResumeNow(RoutineCoroutine h) {
  const std::size_t base = stack_.size();
  stack_.push_back(h);
  h.promise().onStack = true;
  RunStack(base);
}

template <typename Entry, typename Ready>
void RoutineScheduler::ResumeList(std::vector<Entry>& list, Ready ready) {
  // Compacts in place: entries appended while resuming (waits begun in this step) sit past `end`
  // and wait for the next step; kept entries keep their order ahead of them.
  const std::size_t end = list.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < end; ++i) {
    RoutineCoroutine h = Live(list[i].slot, list[i].generation);
    if (!h) continue;  // stopped meanwhile
    // A local copy: a condition's predicate or a resumed routine may append to `list`, which
    // can move its storage, so nothing refers into it across those calls.
    Entry entry = std::move(list[i]);
    if (ready(entry)) {
      ResumeNow(h);
    } else {
      list[kept++] = std::move(entry);
    }
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept),
             list.begin() + static_cast<std::ptrdiff_t>(end));
}

void RoutineScheduler::ResumeReady() {
  const std::int64_t frame = time_->Frames();
  const double now = time_->ScaledTime();
  const double realNow = time_->RealTime();
  ResumeList(scaled_, [frame, now](const TimedEntry& e) {
    return frame > e.frame && static_cast<float>(now - e.start) >= e.seconds;
  });
  ResumeList(real_, [frame, realNow](const TimedEntry& e) {
    return frame > e.frame && static_cast<float>(realNow - e.start) >= e.seconds;
  });
  ResumeList(nextFrame_, [frame](const PlainEntry& e) { return frame > e.frame; });
  ResumeList(conditions_, [frame](ConditionEntry& e) {
    if (frame <= e.frame) return false;
    const bool value = e.predicate ? e.predicate() : true;
    return value == e.resumeWhen;
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  // A wait for the end of the frame begun during this frame's end-of-frame step resumes at the
  // next one; any begun earlier in the frame resumes now.
  ResumeList(endOfFrame_, [](const PlainEntry&) { return true; });
}

void RoutineScheduler::Destroy(RoutineCoroutine h) {
  RoutinePromise& p = h.promise();
  if (p.slot != 0) {
    Slot& s = slots_[p.slot];
    s.handle = {};
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    s.nextFree = freeSlot_;
    freeSlot_ = p.slot;
  }
  --live_;
  h.destroy();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  RoutineCoroutine h = Live(handle.Slot(), handle.Generation());
  if (!h) return;
  RoutinePromise& p = h.promise();
  if (p.running || p.onStack) {
    p.stopped = true;  // destroyed by the loop once it is no longer executing
    return;
  }
  Destroy(h);
}

void RoutineScheduler::StopAll(Component& host) {
  if (!host.hostedRoutines_) return;
  // Routines in the stack (running, or waiting for a child they started) are marked and go when
  // the loop reaches them; every other live routine is waiting and has a table entry.
  for (RoutineCoroutine h : stack_) {
    if (h.promise().host == &host) h.promise().stopped = true;
  }
  for (std::uint32_t i = 1; i < slots_.size(); ++i) {
    RoutineCoroutine h = slots_[i].handle;
    if (h && h.promise().host == &host && !h.promise().stopped) Stop({i, slots_[i].generation});
  }
}

void RoutineScheduler::StopEverything() {
  for (std::uint32_t i = 1; i < slots_.size(); ++i) {
    if (RoutineCoroutine h = slots_[i].handle) {
      if (!h.promise().running && !h.promise().onStack) Destroy(h);
    }
  }
  scaled_.clear();
  real_.clear();
  nextFrame_.clear();
  endOfFrame_.clear();
  conditions_.clear();
}

std::size_t RoutineScheduler::WaitingCount() const {
  return scaled_.size() + real_.size() + nextFrame_.size() + endOfFrame_.size() +
         conditions_.size();
}

}  // namespace engine
