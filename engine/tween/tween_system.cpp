/*
 * Stores the tweens and sequences of one engine in reusable records and advances them once per
 * frame. Making a tween takes a record from the free list or adds one, and puts its index in the
 * live list. Update walks the live tweens, then the live sequences, which drive their own
 * children, writes values to the targets and runs completion callbacks. A released record gets a
 * new generation at once, so old handles stop matching, but it passes through a pending list
 * before reuse because the live lists may still name it. Callbacks can make or kill anything,
 * which can move the record arrays, so code looks records up again by index after each callback.
 */
#include "engine/tween/tween_system.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// Starts at 1 because a default handle holds system id 0 and so must match no system. The separate
// ids also keep a handle from one engine from matching a record in another.
std::atomic<std::uint32_t> gNextSystemId{1};

Quat ToQuat(const float* v) { return Quat(v[0], v[1], v[2], v[3]); }  // w, x, y, z
void FromQuat(const Quat& q, float* v) {
  v[0] = q.w;
  v[1] = q.x;
  v[2] = q.y;
  v[3] = q.z;
}

// The two rotation kinds turn the shortest way between quaternions.
bool IsTurn(TweenKind kind) {
  return kind == TweenKind::Rotation || kind == TweenKind::WorldRotation;
}

// Used to check the count given to From(). The rotation kinds store four quaternion components but
// take three angles, so SetFrom handles them before it gets here.
int ComponentCount(TweenKind kind) {
  switch (kind) {
    case TweenKind::AnchoredPosition: return 2;
    case TweenKind::Position:
    case TweenKind::Scale: return 3;
    case TweenKind::Rotation:
    case TweenKind::WorldRotation:
    case TweenKind::Color: return 4;
  }
  return 4;
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------

TweenSystem::TweenSystem(Engine& engine) : engine_(engine), id_(gNextSystemId++) {
  SetCapacity(kDefaultTweenCapacity, kDefaultSequenceCapacity);
  // The callback captures this, so the object must stay at one address and must remove the
  // callback before it goes, which the destructor does.
  callbackId_ = engine_.AddFrameCallback(FramePhase::Tweens, [this] {
    engine::Time& t = engine_.Time();
    // Both deltas are passed on, since each standalone tween and each sequence chooses its own
    // clock.
    Update(t.FrameDelta(), t.FrameUnscaledDelta());
  });
}

TweenSystem::~TweenSystem() { engine_.RemoveFrameCallback(callbackId_); }

TweenSystem& TweenSystem::Of(Engine& engine) { return engine.Extension<TweenSystem>(); }

TweenSystem* TweenSystem::FindCurrent() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindExtension<TweenSystem>() : nullptr;
}

void TweenSystem::SetCapacity(int tweens, int sequences) {
  // Capacity never drops below the records that already exist, nor below 1, since doubling 0 would
  // never grow. With 200 records, asking for 50 gives 200.
  tweenCapacity_ = std::max({tweens, 1, static_cast<int>(tweens_.size())});
  sequenceCapacity_ = std::max({sequences, 1, static_cast<int>(sequences_.size())});
  const auto nt = static_cast<std::size_t>(tweenCapacity_);
  const auto ns = static_cast<std::size_t>(sequenceCapacity_);
  // The tween arrays are reserved together, so growth happens here in one step. It may move the
  // records, which ends any reference or pointer into them.
  tweens_.reserve(nt);
  tweenCallbacks_.reserve(nt);
  hasCallback_.reserve(nt);
  liveTweens_.reserve(nt);
  freeTweens_.reserve(nt);
  pendingTweens_.reserve(nt);
  sequences_.reserve(ns);
  sequenceCallbacks_.reserve(ns);
  liveSequences_.reserve(ns);
  freeSequences_.reserve(ns);
  pendingSequences_.reserve(ns);
}

void TweenSystem::GrowTweens() {
  const int grown = tweenCapacity_ * 2;
  // The warning comes once per system, however often the capacity doubles afterwards.
  if (!warnedTweens_) {
    warnedTweens_ = true;
    Log::Warning("Tween capacity of {} tweens reached: growing to {} (raise it with SetCapacity)",
                 tweenCapacity_, grown);
  }
  SetCapacity(grown, sequenceCapacity_);
}

void TweenSystem::GrowSequences() {
  const int grown = sequenceCapacity_ * 2;
  if (!warnedSequences_) {
    warnedSequences_ = true;
    Log::Warning(
        "Tween capacity of {} sequences reached: growing to {} (raise it with SetCapacity)",
        sequenceCapacity_, grown);
  }
  SetCapacity(tweenCapacity_, grown);
}

void TweenSystem::KillAll() {
  // Sequences go first, as releasing one also releases its children through their links. The
  // second loop then finds only the standalone tweens still playing. Neither loop runs a callback.
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].state == State::Playing) ReleaseSequence(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].state == State::Playing) ReleaseTween(static_cast<int>(i));
  }
}

// ---- making -------------------------------------------------------------------------------------

TweenHandle TweenSystem::Make(TweenKind kind, void* target, LifeToken life,
                              const float* from, const float* to, float duration,
                              std::uint16_t material) {
  // A free record is preferred, and the arrays grow only when there is none. The fields are all
  // set again below, apart from the generation, which must survive reuse to keep old handles
  // stale.
  int index;
  if (!freeTweens_.empty()) {
    index = freeTweens_.back();
    freeTweens_.pop_back();
  } else {
    if (static_cast<int>(tweens_.size()) >= tweenCapacity_) GrowTweens();
    index = static_cast<int>(tweens_.size());
    tweens_.push_back(TweenRecord{});
    // Generations start at 1, while a default handle holds 0. The callback and flag arrays grow
    // along with the record because the same index serves all three.
    tweens_.back().generation = 1;
    tweenCallbacks_.emplace_back();
    hasCallback_.push_back(0);
  }
  TweenRecord& t = tweens_[static_cast<std::size_t>(index)];
  // Four floats are copied whatever the kind, so callers must pass arrays of four. Kinds with
  // fewer components fill the rest with 0.
  std::copy(from, from + 4, t.from);
  std::copy(to, to + 4, t.to);
  t.elapsed = 0;
  // A negative, zero, infinite or NaN duration becomes 0. Such a tween stays alive until its next
  // update, where it takes its end value and completes.
  t.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  // The 0 only avoids a division by zero. With no duration the end test always comes before any
  // use of this factor.
  t.invDuration = t.duration > 0 ? 1 / t.duration : 0;
  t.target = target;
  t.alive = life;
  t.sequence = -1;
  t.nextInSequence = -1;
  t.startInSequence = 0;
  t.pass = 0;
  t.material = material;
  t.kind = kind;
  t.ease = Ease::Linear;
  t.state = State::Playing;
  t.realTime = false;
  t.doneThisPlay = false;
  if (IsTurn(kind)) PrepareTurn(t);
  // A killed tween leaves its callback in place, so it is dropped here at the latest. Without
  // this, the new tween would run the old one's callback.
  if (hasCallback_[static_cast<std::size_t>(index)]) {
    tweenCallbacks_[static_cast<std::size_t>(index)].Reset();
    hasCallback_[static_cast<std::size_t>(index)] = 0;
  }
  // New entries go to the back. During an update that places them behind the count the walk took
  // at its start, so they are not advanced as standalone tweens in this frame.
  liveTweens_.push_back(index);
  ++playingTweens_;
  return HandleOf(index);
}

TweenHandle TweenSystem::Move(Transform& target, const Vec3& to, float duration) {
  const Vec3 p = target.Position();
  const float from[4] = {p.x, p.y, p.z, 0};
  const float end[4] = {to.x, to.y, to.z, 0};
  return Make(TweenKind::Position, &target, target.LifeToken(), from, end, duration, 0);
}

TweenHandle TweenSystem::Scale(Transform& target, const Vec3& to, float duration) {
  const Vec3 s = target.LocalScale();
  const float from[4] = {s.x, s.y, s.z, 0};
  const float end[4] = {to.x, to.y, to.z, 0};
  return Make(TweenKind::Scale, &target, target.LifeToken(), from, end, duration, 0);
}

TweenHandle TweenSystem::Rotate(Transform& target, const Vec3& toDegrees, float duration) {
  float from[4];
  float end[4];
  FromQuat(target.LocalRotation(), from);
  // The angles become a quaternion here, so whole turns are lost: from 0 degrees, a target of 350
  // turns 10 degrees backwards.
  FromQuat(QuatFromEuler(toDegrees), end);
  return Make(TweenKind::Rotation, &target, target.LifeToken(), from, end, duration, 0);
}

TweenHandle TweenSystem::RotateWorld(Transform& target, const Vec3& toDegrees, float duration) {
  float from[4];
  float end[4];
  FromQuat(target.Rotation(), from);
  FromQuat(QuatFromEuler(toDegrees), end);
  return Make(TweenKind::WorldRotation, &target, target.LifeToken(), from, end, duration, 0);
}

TweenHandle TweenSystem::Color(Renderer& target, const engine::Color& to, float duration,
                               std::size_t material) {
  // The index is stored in 16 bits, so a larger one would be cut down and address a different
  // material.
  HOPFILL_ASSERT(material <= 0xffff, "A colour tween's material index is out of range");
  const engine::Color c = target.GetMaterial(material).color;
  const float from[4] = {c.r, c.g, c.b, c.a};
  const float end[4] = {to.r, to.g, to.b, to.a};
  return Make(TweenKind::Color, &target, target.LifeToken(), from, end, duration,
              static_cast<std::uint16_t>(material));
}

TweenHandle TweenSystem::AnchorPos(RectTransform& target, const Vec2& to, float duration) {
  const Vec2 p = target.AnchoredPosition();
  const float from[4] = {p.x, p.y, 0, 0};
  const float end[4] = {to.x, to.y, 0, 0};
  return Make(TweenKind::AnchoredPosition, &target, target.LifeToken(), from, end, duration, 0);
}

SequenceHandle TweenSystem::CreateSequence() {
  int index;
  if (!freeSequences_.empty()) {
    index = freeSequences_.back();
    freeSequences_.pop_back();
  } else {
    if (static_cast<int>(sequences_.size()) >= sequenceCapacity_) GrowSequences();
    index = static_cast<int>(sequences_.size());
    sequences_.push_back(SequenceRecord{});
    sequences_.back().generation = 1;
    sequenceCallbacks_.emplace_back();
  }
  // As with tweens, the generation is the one field not reset. The length starts at 0, so a
  // sequence that is still empty when an update reaches it finishes there. Children should be
  // added before that.
  SequenceRecord& q = sequences_[static_cast<std::size_t>(index)];
  q.elapsed = 0;
  q.duration = 0;
  q.loops = 1;
  q.completedLoops = 0;
  q.firstChild = -1;
  q.lastChild = -1;
  q.version = 0;
  q.loopType = LoopType::Restart;
  q.state = State::Playing;
  q.realTime = false;
  sequenceCallbacks_[static_cast<std::size_t>(index)].Reset();
  liveSequences_.push_back(index);
  ++playingSequences_;
  SequenceHandle h;
  h.system_ = id_;
  h.index_ = static_cast<std::uint32_t>(index);
  h.generation_ = q.generation;
  return h;
}

// ---- handles ------------------------------------------------------------------------------------

TweenHandle TweenSystem::HandleOf(int index) const {
  TweenHandle h;
  h.system_ = id_;
  h.index_ = static_cast<std::uint32_t>(index);
  h.generation_ = tweens_[static_cast<std::size_t>(index)].generation;
  return h;
}

// Returns the record's index, or -1 for a handle that no longer names a playing tween. Every
// release raises the generation: a handle with index 7 and generation 3 stops matching once record
// 7 moves on to 4, even after reuse. The system id is compared first, because an index means
// nothing in another system.
int TweenSystem::Find(const TweenHandle& h) const {
  if (h.system_ != id_ || h.index_ >= tweens_.size()) return -1;
  const TweenRecord& t = tweens_[h.index_];
  if (t.generation != h.generation_ || t.state != State::Playing) return -1;
  return static_cast<int>(h.index_);
}

int TweenSystem::Find(const SequenceHandle& h) const {
  if (h.system_ != id_ || h.index_ >= sequences_.size()) return -1;
  const SequenceRecord& q = sequences_[h.index_];
  if (q.generation != h.generation_ || q.state != State::Playing) return -1;
  return static_cast<int>(h.index_);
}

// Only the curve changes, not the elapsed time. Changing the ease halfway can therefore make the
// value jump at the next write.
void TweenSystem::SetEase(const TweenHandle& h, Ease ease) {
  if (const int i = Find(h); i >= 0) tweens_[static_cast<std::size_t>(i)].ease = ease;
}

void TweenSystem::SetOnComplete(const TweenHandle& h, TweenCallback callback) {
  if (const int i = Find(h); i >= 0) {
    const auto k = static_cast<std::size_t>(i);
    tweenCallbacks_[k] = std::move(callback);
    // The flag mirrors whether the callback slot is filled, and must be updated wherever a slot is
    // filled or emptied. It lets the frame walk skip the larger callback array for tweens without
    // one.
    hasCallback_[k] = static_cast<bool>(tweenCallbacks_[k]);
  }
}

void TweenSystem::SetRealTime(const TweenHandle& h, bool realTime) {
  if (const int i = Find(h); i >= 0) tweens_[static_cast<std::size_t>(i)].realTime = realTime;
}

// Replaces the start and shows it on the target immediately. The end value and the elapsed time
// stay as they are, so this belongs right after making the tween.
void TweenSystem::SetFrom(const TweenHandle& h, const float* values, int count, bool uniform) {
  const int i = Find(h);
  if (i < 0) return;
  TweenRecord& t = tweens_[static_cast<std::size_t>(i)];
  if (uniform) {
    HOPFILL_ASSERT(t.kind == TweenKind::Scale, "From(float) is only for a scale tween");
    t.from[0] = t.from[1] = t.from[2] = values[0];
  } else if (IsTurn(t.kind)) {
    HOPFILL_ASSERT(count == 3, "A rotation tween starts From(Vec3) Euler angles in degrees");
    FromQuat(QuatFromEuler(Vec3(values[0], values[1], values[2])), t.from);
    // The angle and direction depend on both ends, so they must be worked out again after the
    // start changes.
    PrepareTurn(t);
  } else {
    const char* wrongKind = t.kind == TweenKind::Color ? "A colour tween starts From(Color)"
                            : t.kind == TweenKind::AnchoredPosition
                                ? "An anchored-position tween starts From(Vec2)"
                                : "A position or scale tween starts From(Vec3)";
    HOPFILL_ASSERT(count == ComponentCount(t.kind), wrongKind);
    std::copy(values, values + count, t.from);
  }
  // The handle can outlive the target, so the life token is checked before the target pointer is
  // used.
  if (*t.alive) WriteStart(t);
}

void TweenSystem::Kill(const TweenHandle& h, bool complete) {
  const int i = Find(h);
  if (i < 0) return;
  // This has to come before the release, which clears the link to the next child and would cut off
  // the rest of the sequence's list.
  if (tweens_[static_cast<std::size_t>(i)].sequence >= 0) Unlink(i);
  // If the target is gone, even a completing kill ends here without a write and without the
  // callback.
  if (complete && *tweens_[static_cast<std::size_t>(i)].alive) {
    WriteEnd(tweens_[static_cast<std::size_t>(i)]);
    CompleteTween(i);
  } else {
    ReleaseTween(i);
  }
}

float TweenSystem::Duration(const TweenHandle& h) const {
  const int i = Find(h);
  return i < 0 ? 0 : tweens_[static_cast<std::size_t>(i)].duration;
}

float TweenSystem::Elapsed(const TweenHandle& h) const {
  const int i = Find(h);
  return i < 0 ? 0 : tweens_[static_cast<std::size_t>(i)].elapsed;
}

// Links the tween to the end of the sequence's child list. If either handle is stale, nothing
// changes.
void TweenSystem::Add(const SequenceHandle& s, const TweenHandle& th, bool append) {
  const int si = Find(s);
  const int ti = Find(th);
  if (si < 0 || ti < 0) return;
  SequenceRecord& q = sequences_[static_cast<std::size_t>(si)];
  TweenRecord& t = tweens_[static_cast<std::size_t>(ti)];
  HOPFILL_ASSERT(t.sequence < 0, "A tween can be joined into only one sequence");
  t.sequence = si;
  t.nextInSequence = -1;
  // Appending tweens of 1 s and 2 s starts them at 0 and 1 and makes the sequence 3 s long.
  // Joining one of 0.5 s then starts it at 0 and leaves the length at 3.
  t.startInSequence = append ? q.duration : 0;
  t.elapsed = 0;
  t.doneThisPlay = false;
  if (q.lastChild >= 0) {
    tweens_[static_cast<std::size_t>(q.lastChild)].nextInSequence = ti;
  } else {
    q.firstChild = ti;
  }
  q.lastChild = ti;
  q.duration = std::max(q.duration, t.startInSequence + t.duration);
  // It stays in liveTweens_ until the next compaction, which drops it: the sequence drives it.
}

void TweenSystem::SetLoops(const SequenceHandle& s, int count, LoopType type) {
  if (const int i = Find(s); i >= 0) {
    SequenceRecord& q = sequences_[static_cast<std::size_t>(i)];
    // Any negative count is stored as -1, meaning endless, and 0 becomes 1. The end test in
    // AdvanceSequence relies on this.
    q.loops = count < 0 ? -1 : std::max(count, 1);
    q.loopType = type;
  }
}

void TweenSystem::SetRealTime(const SequenceHandle& s, bool realTime) {
  if (const int i = Find(s); i >= 0) sequences_[static_cast<std::size_t>(i)].realTime = realTime;
}

void TweenSystem::SetOnComplete(const SequenceHandle& s, TweenCallback callback) {
  if (const int i = Find(s); i >= 0) {
    sequenceCallbacks_[static_cast<std::size_t>(i)] = std::move(callback);
  }
}

void TweenSystem::Kill(const SequenceHandle& s) {
  if (const int i = Find(s); i >= 0) ReleaseSequence(i);
}

float TweenSystem::Duration(const SequenceHandle& s) const {
  const int i = Find(s);
  return i < 0 ? 0 : sequences_[static_cast<std::size_t>(i)].duration;
}

int TweenSystem::CompletedLoops(const SequenceHandle& s) const {
  const int i = Find(s);
  return i < 0 ? 0 : sequences_[static_cast<std::size_t>(i)].completedLoops;
}

// ---- writing values -----------------------------------------------------------------------------

void TweenSystem::PrepareTurn(TweenRecord& t) {
  // The angle stays fixed for the whole tween, so the shorter way and its sine are worked out
  // once here and each frame needs only two sines.
  float cosTheta = glm::dot(ToQuat(t.from), ToQuat(t.to));
  // A quaternion and its negative are the same rotation. A negative dot product means the stored
  // end lies the long way round, so Write negates its weight instead.
  t.turnFlip = cosTheta < 0;
  // Rounding can push the dot product of two unit quaternions just above 1, for which acos would
  // return NaN.
  cosTheta = std::min(std::fabs(cosTheta), 1.0f);
  t.turnAngle = std::acos(cosTheta);
  // A value of 0 tells Write to blend linearly, since dividing by the sine of a tiny angle is
  // inaccurate. The limit corresponds to a turn of about 3.6 degrees. For a 90 degree turn the dot
  // product is 0.7071, the angle 0.785 and this factor 1.414.
  t.turnInvSin = cosTheta > 0.9995f ? 0 : 1 / std::sin(t.turnAngle);
}

// Writes the value at progress p, which may lie outside 0..1 with the back eases. Callers must
// have checked that the target is alive, as the pointer is used unchecked.
void TweenSystem::Write(const TweenRecord& t, float p) {
  const float* a = t.from;
  const float* b = t.to;
  switch (t.kind) {
    case TweenKind::Position:
      static_cast<Transform*>(t.target)
          ->SetPosition(Vec3(a[0] + (b[0] - a[0]) * p, a[1] + (b[1] - a[1]) * p,
                             a[2] + (b[2] - a[2]) * p));
      break;
    case TweenKind::Scale:
      static_cast<Transform*>(t.target)
          ->SetLocalScale(Vec3(a[0] + (b[0] - a[0]) * p, a[1] + (b[1] - a[1]) * p,
                               a[2] + (b[2] - a[2]) * p));
      break;
    case TweenKind::Rotation:
    case TweenKind::WorldRotation: {
      const float sb = t.turnFlip ? -1.0f : 1.0f;
      float wa, wb;
      if (t.turnInvSin == 0) {  // nearly the same rotation: a straight blend is exact enough
        wa = 1 - p;
        wb = p * sb;
      } else {  // unclamped, so eases that overshoot overshoot the turn too
        // Spherical interpolation: for a 90 degree turn at p = 0.5, both weights are sin(0.3927) *
        // 1.414 = 0.541, which gives the rotation at 45 degrees.
        wa = std::sin((1 - p) * t.turnAngle) * t.turnInvSin;
        wb = std::sin(p * t.turnAngle) * t.turnInvSin * sb;
      }
      // Both setters normalise.
      const Quat q(wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2],
                   wa * a[3] + wb * b[3]);
      auto* transform = static_cast<Transform*>(t.target);
      if (t.kind == TweenKind::Rotation) {
        transform->SetLocalRotation(q);
      } else {
        transform->SetRotation(q);
      }
      break;
    }
    case TweenKind::Color:
      // The material is fetched from the renderer at every write, so no reference to it has to
      // stay valid between frames.
      static_cast<Renderer*>(t.target)->GetMaterial(t.material).color =
          engine::Color{a[0] + (b[0] - a[0]) * p, a[1] + (b[1] - a[1]) * p,
                        a[2] + (b[2] - a[2]) * p, a[3] + (b[3] - a[3]) * p};
      break;
    case TweenKind::AnchoredPosition:
      static_cast<RectTransform*>(t.target)
          ->SetAnchoredPosition(Vec2(a[0] + (b[0] - a[0]) * p, a[1] + (b[1] - a[1]) * p));
      break;
  }
}

namespace {
// Writes stored components as they are. Start and end values go through here because a + (b - a) *
// 1 can differ from b by rounding, while the end must be met exactly.
void WriteValue(TweenKind kind, void* target, std::uint16_t material, const float* v) {
  switch (kind) {
    case TweenKind::Position: static_cast<Transform*>(target)->SetPosition(Vec3(v[0], v[1], v[2])); break;
    case TweenKind::Scale: static_cast<Transform*>(target)->SetLocalScale(Vec3(v[0], v[1], v[2])); break;
    case TweenKind::Rotation: static_cast<Transform*>(target)->SetLocalRotation(ToQuat(v)); break;
    case TweenKind::WorldRotation: static_cast<Transform*>(target)->SetRotation(ToQuat(v)); break;
    case TweenKind::Color:
      static_cast<Renderer*>(target)->GetMaterial(material).color = engine::Color{v[0], v[1], v[2], v[3]};
      break;
    case TweenKind::AnchoredPosition:
      static_cast<RectTransform*>(target)->SetAnchoredPosition(Vec2(v[0], v[1]));
      break;
  }
}
}  // namespace

void TweenSystem::WriteEnd(const TweenRecord& t) { WriteValue(t.kind, t.target, t.material, t.to); }
void TweenSystem::WriteStart(const TweenRecord& t) {
  WriteValue(t.kind, t.target, t.material, t.from);
}

// Places a sequence child at a time counted from its own start. Before that start it holds the
// start value, and after its end the end value, so a child is written on every evaluation and not
// only while it is moving.
void TweenSystem::Evaluate(const TweenRecord& t, float localTime) {
  if (localTime >= t.duration) {
    WriteEnd(t);  // first, so a tween of no length shows its end
  } else if (localTime <= 0) {
    WriteStart(t);
  } else {
    Write(t, EaseValue(t.ease, localTime * t.invDuration));
  }
}

// ---- releasing ----------------------------------------------------------------------------------

void TweenSystem::ReleaseTween(int index) {
  TweenRecord& t = tweens_[static_cast<std::size_t>(index)];
  // Makes a second release harmless. Otherwise the playing count would drop twice and the index
  // would enter the pending list twice, so two tweens could share one record.
  if (t.state == State::Free) return;
  t.state = State::Free;
  // From here on, every existing handle to this tween is stale.
  ++t.generation;
  t.sequence = -1;
  t.nextInSequence = -1;
  --playingTweens_;
  // The callback stays until the record is reused: a callback may be the one
  // running now, and dropping it here would cost a frame nothing but time.
  pendingTweens_.push_back(index);
}

// Ends the sequence and all its children without any callback. Like ReleaseTween, it only marks
// records and queues them, so it may run in the middle of the frame walk.
void TweenSystem::ReleaseSequence(int index) {
  SequenceRecord& q = sequences_[static_cast<std::size_t>(index)];
  if (q.state == State::Free) return;
  q.state = State::Free;
  ++q.generation;
  --playingSequences_;
  for (int c = q.firstChild; c >= 0;) {
    // Read before the release, which resets the link to -1.
    const int next = tweens_[static_cast<std::size_t>(c)].nextInSequence;
    ReleaseTween(c);
    c = next;
  }
  q.firstChild = q.lastChild = -1;
  pendingSequences_.push_back(index);
}

// Takes one child out of its sequence. The list is singly linked, so it is walked from the head to
// find the predecessor. The sequence keeps its length, and the other children keep their start
// times.
void TweenSystem::Unlink(int tween) {
  TweenRecord& t = tweens_[static_cast<std::size_t>(tween)];
  const int si = t.sequence;
  if (si < 0) return;
  SequenceRecord& q = sequences_[static_cast<std::size_t>(si)];
  int prev = -1;
  for (int c = q.firstChild; c >= 0; c = tweens_[static_cast<std::size_t>(c)].nextInSequence) {
    if (c == tween) {
      if (prev >= 0) {
        tweens_[static_cast<std::size_t>(prev)].nextInSequence = t.nextInSequence;
      } else {
        q.firstChild = t.nextInSequence;
      }
      // If the last child goes, its predecessor becomes the tail, or -1 when the list is now
      // empty. Add relies on this to choose between linking behind the tail and setting the head.
      if (q.lastChild == tween) q.lastChild = prev;
      break;
    }
    prev = c;
  }
  t.sequence = -1;
  t.nextInSequence = -1;
  // Tells a running EvaluateChildren that its saved next link may be out of date.
  ++q.version;
}

// Releases the tween and then runs its callback, if it has one. The caller has already written the
// end value, so the callback sees the target in its final state.
void TweenSystem::CompleteTween(int index) {
  const auto k = static_cast<std::size_t>(index);
  if (!hasCallback_[k]) {
    ReleaseTween(index);
    return;
  }
  // Moved to a local because the callback may make tweens, and growth would then move the array it
  // is stored in while it runs.
  TweenCallback callback = std::move(tweenCallbacks_[k]);
  hasCallback_[k] = 0;
  // Released before the call, so inside its own callback the tween's handle is already stale.
  ReleaseTween(index);
  Call(callback);
}

// Moves the oldest entries of both pending lists to the free lists. With 3 entries before the walk
// and 2 added during it, 3 become reusable now and 2 wait for the next update.
void TweenSystem::FreePending(std::size_t tweens, std::size_t sequences) {
  const auto t = pendingTweens_.begin() + static_cast<std::ptrdiff_t>(tweens);
  freeTweens_.insert(freeTweens_.end(), pendingTweens_.begin(), t);
  pendingTweens_.erase(pendingTweens_.begin(), t);
  const auto s = pendingSequences_.begin() + static_cast<std::ptrdiff_t>(sequences);
  freeSequences_.insert(freeSequences_.end(), pendingSequences_.begin(), s);
  pendingSequences_.erase(pendingSequences_.begin(), s);
}

// ---- the frame ----------------------------------------------------------------------------------

void TweenSystem::Update(float scaledDelta, float realDelta) {
  // A nested walk would compact the same live lists while the outer one is still reading them.
  HOPFILL_ASSERT(!updating_, "TweenSystem::Update() was called from inside a tween callback");
  updating_ = true;
  // Records freed before this walk are dropped from the lists by it; records freed during it may
  // still sit in the part already walked, so they wait for the next walk.
  const std::size_t pendingBefore = pendingTweens_.size();
  const std::size_t pendingSequencesBefore = pendingSequences_.size();
  // Only what is playing now advances: whatever callbacks make lands behind these counts. The
  // walk also compacts the list: survivors move down to `kept`.
  const std::size_t tweenCount = liveTweens_.size();
  const std::size_t sequenceCount = liveSequences_.size();
  std::size_t kept = 0;
  for (std::size_t k = 0; k < tweenCount; ++k) {
    Prefetch(k, tweenCount, scaledDelta, realDelta);
    // Copied by value, because a callback that makes a tween appends to this list and may move its
    // storage.
    const std::int32_t i = liveTweens_[k];
    AdvanceStandalone(i, scaledDelta, realDelta);
    const TweenRecord& t = tweens_[static_cast<std::size_t>(i)];
    // Ended tweens and those now in a sequence drop out here. If the list is 4, 7, 2 and tween 7
    // completes while its callback makes 9, the walk keeps 4, 2 and the later loop adds 9, giving
    // 4, 2, 9. The order of the survivors does not change.
    if (t.state == State::Playing && t.sequence < 0) liveTweens_[kept++] = i;
  }
  std::size_t keptSequences = 0;
  // Sequences run after the standalone tweens, so if both drive the same value, the sequence's
  // write comes later in the frame.
  for (std::size_t k = 0; k < sequenceCount; ++k) {
    const std::int32_t i = liveSequences_[k];
    AdvanceSequence(i, scaledDelta, realDelta);
    if (sequences_[static_cast<std::size_t>(i)].state == State::Playing) {
      liveSequences_[keptSequences++] = i;
    }
  }
  // Then what the callbacks added, which may already have been killed or joined.
  for (std::size_t k = tweenCount; k < liveTweens_.size(); ++k) {
    const std::int32_t i = liveTweens_[k];
    const TweenRecord& t = tweens_[static_cast<std::size_t>(i)];
    if (t.state == State::Playing && t.sequence < 0) liveTweens_[kept++] = i;
  }
  liveTweens_.resize(kept);
  for (std::size_t k = sequenceCount; k < liveSequences_.size(); ++k) {
    const std::int32_t i = liveSequences_[k];
    if (sequences_[static_cast<std::size_t>(i)].state == State::Playing) {
      liveSequences_[keptSequences++] = i;
    }
  }
  liveSequences_.resize(keptSequences);
  // Must follow the compaction: only now are the live lists rid of the records released before
  // this update. Freeing one earlier could put its index in a list twice.
  FreePending(pendingBefore, pendingSequencesBefore);
  updating_ = false;
}

void TweenSystem::Prefetch(std::size_t k, std::size_t count, float scaledDelta,
                           float realDelta) const {
  // The records lie wherever the free list put them and their targets all over the scene: one
  // cache miss after the other would be the walk's cost. So the records a few steps ahead start
  // loading now, and for those nearer, whose record has arrived by now, what they will touch.
  constexpr std::size_t kRecordAhead = 12;
  constexpr std::size_t kTargetAhead = 6;
  // The bound keeps the look-ahead within the entries this walk covers. The first and last bytes
  // are both requested because a record may span more than one cache line.
  if (k + kRecordAhead < count) {
    const char* r = reinterpret_cast<const char*>(
        &tweens_[static_cast<std::size_t>(liveTweens_[k + kRecordAhead])]);
    __builtin_prefetch(r);
    __builtin_prefetch(r + sizeof(TweenRecord) - 1);
  }
  if (k + kTargetAhead < count) {
    const auto i = static_cast<std::size_t>(liveTweens_[k + kTargetAhead]);
    const TweenRecord& t = tweens_[i];
    __builtin_prefetch(t.target);  // loading an address never faults, even a stale one
    t.alive.Prefetch();
    // A tween that ends this frame hands its callback over: that lies in another array.
    if (hasCallback_[i] && t.elapsed + (t.realTime ? realDelta : scaledDelta) >= t.duration) {
      const char* c = reinterpret_cast<const char*>(&tweenCallbacks_[i]);
      __builtin_prefetch(c);
      __builtin_prefetch(c + sizeof(TweenCallback) - 1);
    }
  }
}

void TweenSystem::AdvanceStandalone(int index, float scaledDelta, float realDelta) {
  TweenRecord& t = tweens_[static_cast<std::size_t>(index)];
  // The list can still name tweens that were killed, or joined into a sequence, since the last
  // compaction. Advancing a joined one here would move it twice in a frame.
  if (t.state != State::Playing || t.sequence >= 0) return;
  // A dead target ends the tween before anything is written, and its callback does not run.
  if (!*t.alive) {
    ReleaseTween(index);
    return;
  }
  t.elapsed += t.realTime ? realDelta : scaledDelta;
  // Time is added first and tested afterwards. A 0.2 s tween at 0.016 s per frame stands at 0.192
  // after 12 updates and completes in the 13th with the exact end value, not an overshot one.
  if (t.elapsed >= t.duration) {
    t.elapsed = t.duration;
    WriteEnd(t);
    CompleteTween(index);  // `t` may be invalid from here on
  } else {
    Write(t, EaseValue(t.ease, t.elapsed * t.invDuration));
  }
}

void TweenSystem::AdvanceSequence(int index, float scaledDelta, float realDelta) {
  const auto si = static_cast<std::size_t>(index);
  if (sequences_[si].state != State::Playing) return;
  // Remembered so that, after callbacks have run, the sequence can be told from one that was
  // killed in the meantime.
  const std::uint32_t generation = sequences_[si].generation;
  auto stillHere = [&] {
    return sequences_[si].state == State::Playing && sequences_[si].generation == generation;
  };
  {
    // The reference lives only in this block. Callbacks further down may create sequences and move
    // the array, so later code indexes it again.
    SequenceRecord& q = sequences_[si];
    q.elapsed += q.realTime ? realDelta : scaledDelta;
  }
  // A play of no length would loop for ever within one frame: it ends at once instead.
  if (sequences_[si].duration <= 0) {
    if (!EvaluateChildren(index, 0, true) || !stillHere()) return;
    ++sequences_[si].completedLoops;
    FinishSequence(index);
    return;
  }
  // One long frame may finish several plays, and each is brought to its end so that no callback is
  // skipped. With a length of 1 and 2.5 s elapsed, two plays end and the third is evaluated at
  // 0.5.
  while (sequences_[si].elapsed >= sequences_[si].duration) {
    if (!EvaluateChildren(index, sequences_[si].duration, true) || !stillHere()) return;
    SequenceRecord& q = sequences_[si];
    // Counted only after the children have reached the end of the play, because a yoyo derives its
    // direction from this count.
    ++q.completedLoops;
    if (q.loops >= 0 && q.completedLoops >= q.loops) {
      FinishSequence(index);
      return;
    }
    // The time beyond the end carries over into the next play, so a loop does not drift against
    // its clock.
    q.elapsed -= q.duration;
    ShiftForNextPlay(index);
  }
  EvaluateChildren(index, sequences_[si].elapsed, false);
}

// Puts all children at the given time of the current play and runs the callbacks of those that
// reach their end going forwards. Returns false if a callback ended the sequence, and the caller
// must then leave it alone.
bool TweenSystem::EvaluateChildren(int sequence, float time, bool endOfPlay) {
  const auto si = static_cast<std::size_t>(sequence);
  const std::uint32_t generation = sequences_[si].generation;
  // Plays are counted from 0, so the odd ones of a yoyo run backwards.
  const bool backward =
      sequences_[si].loopType == LoopType::Yoyo && (sequences_[si].completedLoops % 2) == 1;
  // A backward play mirrors the time: in a sequence of 3 s, 0.5 s into it the children stand where
  // a forward play has them at 2.5 s.
  const float playTime = backward ? sequences_[si].duration - time : time;
  // A fresh number for each evaluation marks the children already handled, so a restarted walk
  // neither writes them again nor repeats their callbacks.
  const std::uint32_t pass = ++pass_;
  // Callbacks may take children out (or kill the sequence); when the list changes the walk starts
  // again from the head, skipping the children this pass has already done.
  for (;;) {
    const std::uint32_t version = sequences_[si].version;
    bool restarted = false;
    for (int c = sequences_[si].firstChild; c >= 0;) {
      TweenRecord& t = tweens_[static_cast<std::size_t>(c)];
      // Saved now, because taking this child out of the list clears its link.
      const int next = t.nextInSequence;
      if (t.pass == pass) {
        c = next;
        continue;
      }
      t.pass = pass;
      if (!*t.alive) {
        Unlink(c);
        ReleaseTween(c);
        c = next;
        continue;
      }
      // At the end of a play every child sits exactly at its end (or, going back, its start),
      // whatever rounding the sums of start times left.
      const float local = !endOfPlay ? playTime - t.startInSequence : backward ? -1.0f : t.duration;
      // The -1 used at the end of a backward play is clamped to 0 for the elapsed time but passed
      // on unclamped to Evaluate. There it selects the start value even for a child of no length,
      // for which 0 would already count as the end.
      t.elapsed = std::clamp(local, 0.0f, t.duration);
      Evaluate(t, local);
      // The mark limits the callback to one call per play, since a child that has ended is
      // evaluated again in each later frame of that play.
      if (!backward && local >= t.duration && !t.doneThisPlay) {
        t.doneThisPlay = true;
        auto& slot = tweenCallbacks_[static_cast<std::size_t>(c)];
        if (slot) {
          const std::uint32_t tweenGeneration = t.generation;
          // Taken out of the slot while it runs, so the callback can set a new one or kill its own
          // tween without destroying itself halfway.
          TweenCallback callback = std::move(slot);
          hasCallback_[static_cast<std::size_t>(c)] = 0;
          Call(callback);
          // Put it back for the next play unless the callback replaced it or the tween went.
          TweenRecord& after = tweens_[static_cast<std::size_t>(c)];
          auto& again = tweenCallbacks_[static_cast<std::size_t>(c)];
          // An occupied slot means the callback installed a successor, which must win. A changed
          // generation means the tween is gone, and the old callback is simply destroyed.
          if (after.generation == tweenGeneration && after.state == State::Playing && !again) {
            again = std::move(callback);
            hasCallback_[static_cast<std::size_t>(c)] = 1;
          }
          if (sequences_[si].state != State::Playing || sequences_[si].generation != generation) {
            return false;
          }
          // A changed list makes the saved next link unreliable, so the walk goes back to the
          // head. The pass numbers let it skip quickly to the children still to do.
          if (sequences_[si].version != version) {
            restarted = true;
            break;
          }
        }
      }
      c = next;
    }
    if (!restarted) return true;
  }
}

// Prepares the children for another play. Each may call its callback again, and with Incremental
// each also starts from its last end.
void TweenSystem::ShiftForNextPlay(int sequence) {
  SequenceRecord& q = sequences_[static_cast<std::size_t>(sequence)];
  for (int c = q.firstChild; c >= 0; c = tweens_[static_cast<std::size_t>(c)].nextInSequence) {
    TweenRecord& t = tweens_[static_cast<std::size_t>(c)];
    t.doneThisPlay = false;
    if (q.loopType != LoopType::Incremental) continue;
    if (IsTurn(t.kind)) {
      const Quat a = ToQuat(t.from);
      Quat b = ToQuat(t.to);
      if (glm::dot(a, b) < 0) b = -b;  // the same turn the play made: the shortest one
      // The rotation that leads from the start to the end, applied once more to the end. A play
      // from 0 to 90 degrees about one axis is followed by one from 90 to 180.
      const Quat step = b * glm::inverse(a);
      FromQuat(b, t.from);
      // Normalised because rounding errors would otherwise build up over many plays.
      FromQuat(NormalizeSafe(step * b), t.to);
      PrepareTurn(t);
    } else {
      for (int k = 0; k < 4; ++k) {
        // Start and end both move on by the distance of one play: 2 to 5 becomes 5 to 8, then 8 to
        // 11. Unused components are 0 at both ends and stay 0.
        const float d = t.to[k] - t.from[k];
        t.from[k] = t.to[k];
        t.to[k] += d;
      }
    }
  }
}

void TweenSystem::FinishSequence(int index) {
  // Moved out and run after the release, for the same reasons as in CompleteTween: the callback
  // may create sequences, and it finds this one's handle and those of its children already stale.
  TweenCallback callback = std::move(sequenceCallbacks_[static_cast<std::size_t>(index)]);
  ReleaseSequence(index);
  if (callback) Call(callback);
}

void TweenSystem::Call(TweenCallback& callback) {
  // What a callback throws stays here: the walk over the tweens must finish.
  try {
    callback();
  } catch (...) {
    // The exception is reported to the engine and goes no further. If it escaped, Update would
    // leave its lists half compacted and its updating mark set.
    engine_.CallbackFailed("The completion callback of a tween");
  }
}

}  // namespace engine
