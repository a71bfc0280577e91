#include "engine/routine/scheduler.hpp"

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Adopt(Component& host, RoutineCoroutine h) {
  RoutinePromise& p = h.promise();
  p.host = &host;
  p.scheduler = this;
  // Link at the head of the host's list.
  p.hostPrev = nullptr;
  p.hostNext = host.routines_;
  if (host.routines_) host.routines_->hostPrev = &p;
  host.routines_ = &p;
  ++host.routineCount_;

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
  ++live_;
  return {slot, slots_[slot].generation};
}

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
  if (!routine.Valid()) return {};
  RoutineCoroutine h = routine.Release();
  const RoutineHandle handle = Adopt(host, h);
  const std::size_t base = stack_.size();
  stack_.push_back(h);
  h.promise().onStack = true;
  RunStack(base);
  return handle;
}

void RoutineScheduler::PushChild(RoutineCoroutine parent, Component* host, Routine child,
                                 RoutineHandle& out) {
  Component* owner = host ? host : parent.promise().host;
  if (!child.Valid() || !owner) {
    // Nothing to run: the parent goes on at once when the loop resumes it.
    out = {};
    return;
  }
  RoutineCoroutine h = child.Release();
  out = Adopt(*owner, h);
  stack_.push_back(h);
  h.promise().onStack = true;
}

void RoutineScheduler::RunStack(std::size_t base) {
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

void RoutineScheduler::Suspended(RoutineCoroutine h) {
  HOPFILL_ASSERT(!stack_.empty() && stack_.back() == h,
                 "A routine waited while it was not the one running");
  stack_.pop_back();
  h.promise().onStack = false;
}

void RoutineScheduler::OnFinalSuspend(RoutineCoroutine h) { Suspended(h); }

RoutineHandle RoutineScheduler::HandleOf(RoutineCoroutine h) const {
  const std::uint32_t slot = h.promise().slot;
  return {slot, slots_[slot].generation};
}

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
  if (list.empty()) return;
  std::vector<Entry> pending;
  pending.swap(list);  // waits begun while resuming land in `list` and wait for the next step
  std::vector<Entry> kept;
  kept.reserve(pending.size());
  for (Entry& e : pending) {
    RoutineCoroutine h = Live(e.slot, e.generation);
    if (!h) continue;  // stopped meanwhile
    if (ready(e)) {
      ResumeNow(h);
    } else {
      kept.push_back(std::move(e));
    }
  }
  if (!list.empty()) {
    kept.insert(kept.end(), std::make_move_iterator(list.begin()),
                std::make_move_iterator(list.end()));
  }
  list.swap(kept);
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
  if (Component* host = p.host) {
    if (p.hostPrev) {
      p.hostPrev->hostNext = p.hostNext;
    } else {
      host->routines_ = p.hostNext;
    }
    if (p.hostNext) p.hostNext->hostPrev = p.hostPrev;
    --host->routineCount_;
  }
  Slot& s = slots_[p.slot];
  s.handle = {};
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  s.nextFree = freeSlot_;
  freeSlot_ = p.slot;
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
  RoutinePromise* p = host.routines_;
  while (p) {
    RoutinePromise* next = p->hostNext;
    if (!p->stopped) Stop({p->slot, slots_[p->slot].generation});
    p = next;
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
