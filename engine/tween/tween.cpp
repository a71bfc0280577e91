/*
 * Forwards calls on handles and on the static facade to the tween system of the current engine.
 * Calls that make something, and SetCapacity, go through System(), which creates the tween system
 * when there is none yet. All others use FindCurrent() and turn into no-ops, or return false or 0,
 * when there is no engine or no system. The handles hold only numbers, so their methods can be
 * const and return the same handle for chaining.
 */
#include "engine/tween/tween.hpp"

#include "engine/core/engine.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine {
namespace {
// Use this only where creating the system is wanted. A query or a kill should go through
// FindCurrent(), which creates nothing.
TweenSystem& System() { return TweenSystem::Of(Engine::Current()); }
}  // namespace

// ---- TweenHandle --------------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s && s->IsActive(*this);
}

const TweenHandle& TweenHandle::SetEase(Ease ease) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetEase(*this, ease);
  return *this;
}

// The callback is taken by value and moved on. If there is no system to take it, it is destroyed
// on return along with its captures.
const TweenHandle& TweenHandle::OnComplete(TweenCallback callback) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetOnComplete(*this, std::move(callback));
  return *this;
}

const TweenHandle& TweenHandle::SetRealTime(bool realTime) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetRealTime(*this, realTime);
  return *this;
}

// The values are flattened to an array with their count. SetFrom checks that count against the
// tween's kind, which is how a wrong overload is noticed.
const TweenHandle& TweenHandle::From(const Vec3& value) const {
  const float v[3] = {value.x, value.y, value.z};
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetFrom(*this, v, 3, false);
  return *this;
}

// The last argument marks a uniform value: SetFrom copies the single float to all three axes and
// accepts it only for a scale tween.
const TweenHandle& TweenHandle::From(float uniformScale) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetFrom(*this, &uniformScale, 1, true);
  return *this;
}

const TweenHandle& TweenHandle::From(const Vec2& value) const {
  const float v[2] = {value.x, value.y};
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetFrom(*this, v, 2, false);
  return *this;
}

const TweenHandle& TweenHandle::From(const engine::Color& value) const {
  const float v[4] = {value.r, value.g, value.b, value.a};
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetFrom(*this, v, 4, false);
  return *this;
}

void TweenHandle::Kill(bool complete) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->Kill(*this, complete);
}

float TweenHandle::Duration() const {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s ? s->Duration(*this) : 0;
}

float TweenHandle::Elapsed() const {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s ? s->Elapsed(*this) : 0;
}

// ---- SequenceHandle -----------------------------------------------------------------------------

bool SequenceHandle::IsActive() const {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s && s->IsActive(*this);
}

// Join and Append differ only in the flag: false starts the tween at the sequence's time 0, true
// at the sequence's current length.
const SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->Add(*this, tween, false);
  return *this;
}

const SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->Add(*this, tween, true);
  return *this;
}

const SequenceHandle& SequenceHandle::SetLoops(int count, LoopType type) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetLoops(*this, count, type);
  return *this;
}

const SequenceHandle& SequenceHandle::SetRealTime(bool realTime) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetRealTime(*this, realTime);
  return *this;
}

const SequenceHandle& SequenceHandle::OnComplete(TweenCallback callback) const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->SetOnComplete(*this, std::move(callback));
  return *this;
}

void SequenceHandle::Kill() const {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->Kill(*this);
}

float SequenceHandle::Duration() const {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s ? s->Duration(*this) : 0;
}

// Once the last play has ended the handle is stale and this returns 0, not the final count. Code
// that needs the total must read it before then.
int SequenceHandle::CompletedLoops() const {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s ? s->CompletedLoops(*this) : 0;
}

// ---- Tween --------------------------------------------------------------------------------------

TweenHandle Tween::Move(Transform& target, const Vec3& to, float duration) {
  return System().Move(target, to, duration);
}
TweenHandle Tween::Scale(Transform& target, const Vec3& to, float duration) {
  return System().Scale(target, to, duration);
}
// The uniform form becomes a Vec3 with the same value on each axis, so the tween itself is an
// ordinary scale tween and also accepts From(Vec3).
TweenHandle Tween::Scale(Transform& target, float to, float duration) {
  return System().Scale(target, Vec3(to), duration);
}
TweenHandle Tween::Rotate(Transform& target, const Vec3& toDegrees, float duration) {
  return System().Rotate(target, toDegrees, duration);
}

TweenHandle Tween::RotateWorld(Transform& target, const Vec3& toDegrees, float duration) {
  return System().RotateWorld(target, toDegrees, duration);
}
// Inside this class the plain name Color means this function, so the colour type has to be written
// engine::Color.
TweenHandle Tween::Color(Renderer& target, const engine::Color& to, float duration,
                         std::size_t material) {
  return System().Color(target, to, duration, material);
}
TweenHandle Tween::AnchorPos(RectTransform& target, const Vec2& to, float duration) {
  return System().AnchorPos(target, to, duration);
}
SequenceHandle Tween::Sequence() { return System().CreateSequence(); }
void Tween::SetCapacity(int tweens, int sequences) { System().SetCapacity(tweens, sequences); }
// Asks for an existing system only, so calling this during teardown or before the first tween does
// not create one.
void Tween::KillAll() {
  if (TweenSystem* s = TweenSystem::FindCurrent()) s->KillAll();
}
int Tween::PlayingTweens() {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s ? s->PlayingTweens() : 0;
}
int Tween::PlayingSequences() {
  const TweenSystem* s = TweenSystem::FindCurrent();
  return s ? s->PlayingSequences() : 0;
}

}  // namespace engine
