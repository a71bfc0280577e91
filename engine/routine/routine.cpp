#include "engine/routine/routine.hpp"

#include <array>
#include <exception>
#include <new>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/scheduler.hpp"

namespace engine {
namespace {

// Free lists of routine frames by size class (16-byte steps up to 2 KiB). The engine runs on one
// thread; frames are recycled, never returned to the system.
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 128;

struct FreeNode {
  FreeNode* next;
};

std::array<FreeNode*, kClasses>& FreeLists() {
  static std::array<FreeNode*, kClasses> lists{};
  return lists;
}

std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }

}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  FreeNode*& head = FreeLists()[c];
  if (head) {
    FreeNode* n = head;
    head = n->next;
    return n;
  }
  return ::operator new(c * kStep);
}

void RoutinePromise::operator delete(void* p, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* n = static_cast<FreeNode*>(p);
  n->next = FreeLists()[c];
  FreeLists()[c] = n;
}

Routine RoutinePromise::get_return_object() {
  return Routine(RoutineCoroutine::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
  // The routine ends; its host's engine logs and counts it as it does a failed hook.
  if (host && host->IsAlive()) {
    host->Object().OwnerEngine().HookFailed(*host, "Routine");
    return;
  }
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("A routine ended with an error: {}", e.what());
  } catch (...) {
    Log::Error("A routine ended with an unknown error");
  }
}


void WaitForSeconds::await_suspend(RoutineCoroutine h) const {
  RoutineScheduler::Of(h).WaitScaled(h, seconds);
}
void WaitForSecondsRealtime::await_suspend(RoutineCoroutine h) const {
  RoutineScheduler::Of(h).WaitReal(h, seconds);
}
void NextFrame::await_suspend(RoutineCoroutine h) const { RoutineScheduler::Of(h).WaitNextFrame(h); }
void WaitForEndOfFrame::await_suspend(RoutineCoroutine h) const {
  RoutineScheduler::Of(h).WaitEndOfFrame(h);
}
void WaitUntil::await_suspend(RoutineCoroutine h) {
  RoutineScheduler::Of(h).WaitCondition(h, std::move(predicate), true);
}
void WaitWhile::await_suspend(RoutineCoroutine h) {
  RoutineScheduler::Of(h).WaitCondition(h, std::move(predicate), false);
}

}  // namespace engine
