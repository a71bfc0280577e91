#pragma once
// Tweens: one value of one target (a transform's world position, local scale, local or world
// rotation, a renderer's material colour, a UI element's anchored position) driven from a start to
// an end over a duration with an ease, on scaled game time (stopped while the time scale is 0) or
// real time.
//
//   engine::Tween::Move(model, p + engine::Vec3(0, 0.3f, 0), 0.2f)
//       .SetEase(engine::Ease::OutQuad)
//       .OnComplete([this] { Fall(); });
//
//   engine::SequenceHandle s = engine::Tween::Sequence();
//   s.Join(engine::Tween::AnchorPos(rect, end, 1).From(start));
//   s.SetLoops(-1, engine::LoopType::Yoyo).SetRealTime(true);
//   ...
//   s.Kill();  // no tween touches the element afterwards
//
// The contract:
// - Tweens advance once a frame in the engine's tween phase. A tween made before that phase
//   advances in the same frame; one made inside a completion callback first advances in the next.
// - The start value is the target's value when the tween is made, unless From() gives one: that
//   value is written to the target at once.
// - In the frame a tween completes, the target gets exactly the end value, and then the completion
//   callback runs, still within that frame's tween update.
// - A tween whose target has been destroyed ends quietly: it writes nothing and calls nothing.
// - Kill() ends a tween without its callback (Kill(true) jumps to the end and calls it). Killing,
//   making or killing other tweens from inside a callback is safe.
// - Handles carry a generation: once a tween has completed or been killed its handle is stale,
//   IsActive() is false and every call on it does nothing.
// - Everything belongs to the current engine (Engine::Current()); the tween system is made on
//   first use and goes with its engine. Capacity is reserved up front (SetCapacity); going past it
//   still works, with one warning line.
#include <cstddef>
#include <cstdint>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween_callback.hpp"

namespace engine {

class Engine;
class Transform;
class Renderer;
class RectTransform;
class TweenSystem;

/// What a tween drives.
enum class TweenKind : std::uint8_t {
  Position,        // Transform world position, Vec3
  Scale,           // Transform local scale, Vec3
  Rotation,        // Transform local rotation, to Euler angles in degrees, the shortest way
  WorldRotation,   // Transform world rotation, the same way
  Color,           // a Renderer's own material colour
  AnchoredPosition,  // RectTransform anchored position, Vec2
};

/// A small copyable handle to one tween. A default handle names nothing.
class TweenHandle {
 public:
  TweenHandle() = default;

  /// Playing (alone or in a sequence): not completed, not killed, its engine still there.
  [[nodiscard]] bool IsActive() const;
  const TweenHandle& SetEase(Ease ease) const;
  /// Runs within the tween update of the frame in which the tween completes. Replaces an earlier
  /// callback. Not called when the tween is killed or its target destroyed.
  const TweenHandle& OnComplete(TweenCallback callback) const;
  /// True: counts real time and keeps playing while the time scale is 0. A tween joined into a
  /// sequence follows the sequence's clock instead.
  const TweenHandle& SetRealTime(bool realTime) const;
  /// Starts from this value instead of the target's current one and writes it to the target at
  /// once. The overload must match the kind: Vec3 for position, scale and rotation (Euler degrees),
  /// a float for a uniform scale, Vec2 for an anchored position, a Color for a colour.
  const TweenHandle& From(const Vec3& value) const;
  const TweenHandle& From(float uniformScale) const;
  const TweenHandle& From(const Vec2& value) const;
  const TweenHandle& From(const engine::Color& value) const;
  /// Ends the tween. complete = false: where it stands, without the callback. complete = true: at
  /// the end value, with the callback (run before Kill returns). A tween in a sequence is taken
  /// out of it.
  void Kill(bool complete = false) const;

  [[nodiscard]] float Duration() const;  // 0 for a stale handle
  [[nodiscard]] float Elapsed() const;   // seconds played; 0 for a stale handle

  friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

 private:
  friend class TweenSystem;
  std::uint32_t system_ = 0;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

/// A small copyable handle to one sequence: tweens that play on one clock, joined to start
/// together or appended one after another, looped as a whole. A tween in a sequence calls its
/// callback each time it reaches its end going forwards (so once per play, none in the backward
/// plays of a yoyo); the sequence calls its own after its last play.
class SequenceHandle {
 public:
  SequenceHandle() = default;

  [[nodiscard]] bool IsActive() const;
  /// Adds a playing tween that is in no sequence yet, starting at the sequence's time 0 (together
  /// with the tweens already joined). From then on the sequence drives it. Join tweens right after
  /// making them, before the sequence has begun to play.
  const SequenceHandle& Join(const TweenHandle& tween) const;
  /// Adds a tween that starts when everything added so far has ended.
  const SequenceHandle& Append(const TweenHandle& tween) const;
  /// Plays the sequence `count` times (-1: for ever; 0 and 1: once) with `type`.
  const SequenceHandle& SetLoops(int count, LoopType type = LoopType::Restart) const;
  /// True: counts real time and keeps playing while the time scale is 0.
  const SequenceHandle& SetRealTime(bool realTime) const;
  /// Runs once, after the last play, in the frame the sequence ends.
  const SequenceHandle& OnComplete(TweenCallback callback) const;
  /// Ends the sequence and its tweens where they stand, without any callback.
  void Kill() const;

  /// Length of one play in seconds; 0 for a stale handle.
  [[nodiscard]] float Duration() const;
  /// Plays completed so far.
  [[nodiscard]] int CompletedLoops() const;

  friend bool operator==(const SequenceHandle&, const SequenceHandle&) = default;

 private:
  friend class TweenSystem;
  std::uint32_t system_ = 0;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

/// The facade game code uses: each call goes to the current engine's tween system.
class Tween {
 public:
  /// Moves the transform's world position to `to`.
  static TweenHandle Move(Transform& target, const Vec3& to, float duration);
  /// Scales the transform's local scale to `to` (uniformly with a float).
  static TweenHandle Scale(Transform& target, const Vec3& to, float duration);
  static TweenHandle Scale(Transform& target, float to, float duration);
  /// Turns the transform's local rotation to the Euler angles `toDegrees` by the shortest way.
  static TweenHandle Rotate(Transform& target, const Vec3& toDegrees, float duration);
  /// Turns the transform's world rotation (whatever its parents' turn) to `toDegrees` by the
  /// shortest way; From() gives world angles too.
  static TweenHandle RotateWorld(Transform& target, const Vec3& toDegrees, float duration);
  /// Blends the colour of the renderer's own material `material` (GetMaterial) to `to`.
  static TweenHandle Color(Renderer& target, const engine::Color& to, float duration,
                           std::size_t material = 0);
  /// Moves a UI element's anchored position to `to` (no snapping to whole units).
  static TweenHandle AnchorPos(RectTransform& target, const Vec2& to, float duration);
  /// A new empty sequence; it begins to play in the next tween update.
  static SequenceHandle Sequence();

  /// Reserves room for this many tweens and sequences; going past them grows with a warning.
  static void SetCapacity(int tweens, int sequences);
  /// Kills every tween and sequence without completing them.
  static void KillAll();
  [[nodiscard]] static int PlayingTweens();
  [[nodiscard]] static int PlayingSequences();
};

}  // namespace engine
