#pragma once
// The tween system of one engine: contiguous storage for tweens and sequences, the update the
// engine runs in its tween phase, and what the handles of engine/tween/tween.hpp call.
//
// Storage: one plain record per tween (its values, clock, kind tag and its target's life token) in
// a vector reserved up to the capacity; the callbacks sit in a parallel vector that the frame only
// touches when a tween completes. A frame walks the list of playing standalone tweens, then
// the playing sequences; nothing is allocated in steady state. Freed records are reused only after
// a walk has dropped them from the live lists, so a record killed and remade inside a callback is
// never advanced twice or listed twice.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/life_token.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class TweenSystem {
 public:
  static constexpr int kDefaultTweenCapacity = 200;
  static constexpr int kDefaultSequenceCapacity = 50;

  /// Made by Engine::Extension (TweenSystem::Of); registers the engine's tween-phase callback.
  explicit TweenSystem(Engine& engine);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// The engine's tween system, made on first use.
  [[nodiscard]] static TweenSystem& Of(Engine& engine);
  /// The current engine's system; null when there is no engine or it never made one.
  [[nodiscard]] static TweenSystem* FindCurrent();

  // ---- making tweens (see Tween in tween.hpp for each one's meaning) ---------------------------
  TweenHandle Move(Transform& target, const Vec3& to, float duration);
  TweenHandle Scale(Transform& target, const Vec3& to, float duration);
  TweenHandle Rotate(Transform& target, const Vec3& toDegrees, float duration);
  TweenHandle RotateWorld(Transform& target, const Vec3& toDegrees, float duration);
  TweenHandle Color(Renderer& target, const engine::Color& to, float duration,
                    std::size_t material = 0);
  TweenHandle AnchorPos(RectTransform& target, const Vec2& to, float duration);
  SequenceHandle CreateSequence();

  /// Reserves room for `tweens` tweens and `sequences` sequences (never shrinks below what is in
  /// use). Past the capacity the storage doubles, with one warning line per kind.
  void SetCapacity(int tweens, int sequences);
  [[nodiscard]] int TweenCapacity() const { return tweenCapacity_; }
  [[nodiscard]] int SequenceCapacity() const { return sequenceCapacity_; }
  [[nodiscard]] int PlayingTweens() const { return playingTweens_; }
  [[nodiscard]] int PlayingSequences() const { return playingSequences_; }
  void KillAll();

  /// Advances every playing tween and sequence: scaled ones by `scaledDelta`, real-time ones by
  /// `realDelta`. The engine's tween phase calls it with the frame's times.
  void Update(float scaledDelta, float realDelta);

  // ---- what the handles call ---------------------------------------------------------------
  [[nodiscard]] bool IsActive(const TweenHandle& h) const { return Find(h) >= 0; }
  void SetEase(const TweenHandle& h, Ease ease);
  void SetOnComplete(const TweenHandle& h, TweenCallback callback);
  void SetRealTime(const TweenHandle& h, bool realTime);
  /// `count` floats; `uniform` spreads one float over the three axes of a scale.
  void SetFrom(const TweenHandle& h, const float* values, int count, bool uniform);
  void Kill(const TweenHandle& h, bool complete);
  [[nodiscard]] float Duration(const TweenHandle& h) const;
  [[nodiscard]] float Elapsed(const TweenHandle& h) const;

  [[nodiscard]] bool IsActive(const SequenceHandle& h) const { return Find(h) >= 0; }
  void Add(const SequenceHandle& s, const TweenHandle& t, bool append);
  void SetLoops(const SequenceHandle& s, int count, LoopType type);
  void SetRealTime(const SequenceHandle& s, bool realTime);
  void SetOnComplete(const SequenceHandle& s, TweenCallback callback);
  void Kill(const SequenceHandle& s);
  [[nodiscard]] float Duration(const SequenceHandle& s) const;
  [[nodiscard]] int CompletedLoops(const SequenceHandle& s) const;

 private:
  enum class State : std::uint8_t { Free, Playing };

  struct TweenRecord {
    float from[4];
    float to[4];
    float elapsed;
    float duration;
    float invDuration;  // 0 for a tween of no length
    float turnAngle;    // rotation only: the angle between from and the nearer sign of to
    float turnInvSin;   // 1 / sin(turnAngle), 0 when the turn is too small to slerp
    void* target;
    LifeToken alive;  // the target's: a tween of a destroyed target stops
    std::uint32_t generation;
    std::int32_t sequence;  // owning sequence, -1 when standalone
    std::int32_t nextInSequence;
    float startInSequence;
    std::uint32_t pass;  // last sequence pass that evaluated it
    std::uint16_t material;
    TweenKind kind;
    Ease ease;
    State state;
    bool realTime;
    bool doneThisPlay;
    bool turnFlip;  // rotation only: interpolate toward -to, the same turn the shorter way
  };

  struct SequenceRecord {
    float elapsed;  // within the current play
    float duration;
    std::int32_t loops;
    std::int32_t completedLoops;
    std::int32_t firstChild;
    std::int32_t lastChild;
    std::uint32_t generation;
    std::uint32_t version;  // changes whenever a child leaves
    LoopType loopType;
    State state;
    bool realTime;
  };

  TweenHandle Make(TweenKind kind, void* target, LifeToken life,
                   const float* from, const float* to, float duration, std::uint16_t material);
  [[nodiscard]] int Find(const TweenHandle& h) const;
  [[nodiscard]] int Find(const SequenceHandle& h) const;
  [[nodiscard]] TweenHandle HandleOf(int index) const;
  static void PrepareTurn(TweenRecord& t);
  void Write(const TweenRecord& t, float progress);
  void WriteEnd(const TweenRecord& t);
  void WriteStart(const TweenRecord& t);
  void Evaluate(const TweenRecord& t, float localTime);
  void ReleaseTween(int index);
  void ReleaseSequence(int index);
  void Unlink(int tween);
  void CompleteTween(int index);
  /// Starts loading what the walk over the `count` playing tweens will need a few steps after
  /// step `k`.
  void Prefetch(std::size_t k, std::size_t count, float scaledDelta, float realDelta) const;
  void AdvanceStandalone(int index, float scaledDelta, float realDelta);
  void AdvanceSequence(int index, float scaledDelta, float realDelta);
  /// Evaluates every child at `time` of the current play; false when the sequence went away
  /// during a callback.
  bool EvaluateChildren(int sequence, float time, bool endOfPlay);
  void ShiftForNextPlay(int sequence);
  void FinishSequence(int index);
  /// Runs a completion callback; what it throws is logged and counted by the engine.
  void Call(TweenCallback& callback);
  /// Makes the first `tweens` and `sequences` pending records reusable.
  void FreePending(std::size_t tweens, std::size_t sequences);
  void GrowTweens();
  void GrowSequences();

  Engine& engine_;
  std::uint32_t id_;
  int callbackId_ = 0;
  int tweenCapacity_ = 0;
  int sequenceCapacity_ = 0;
  int playingTweens_ = 0;
  int playingSequences_ = 0;
  bool warnedTweens_ = false;
  bool warnedSequences_ = false;
  bool updating_ = false;
  std::uint32_t pass_ = 0;

  std::vector<TweenRecord> tweens_;
  std::vector<TweenCallback> tweenCallbacks_;
  // Whether each record's callback slot holds one, kept beside it: a byte a record is read without
  // a cache miss where the slots are not (a tween made or ended without a callback never loads
  // its slot).
  std::vector<std::uint8_t> hasCallback_;
  std::vector<std::int32_t> liveTweens_;     // standalone playing tweens, in the order made
  std::vector<std::int32_t> freeTweens_;     // reusable now
  std::vector<std::int32_t> pendingTweens_;  // freed, reusable once the next walk dropped them

  std::vector<SequenceRecord> sequences_;
  std::vector<TweenCallback> sequenceCallbacks_;
  std::vector<std::int32_t> liveSequences_;
  std::vector<std::int32_t> freeSequences_;
  std::vector<std::int32_t> pendingSequences_;
};

}  // namespace engine
