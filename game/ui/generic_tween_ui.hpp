#pragma once
// An interface element that animates itself as soon as its scene starts: its anchored position,
// its local scale and its rotation, all at once over one duration with one ease, optionally
// looped and optionally on real time (so it keeps moving while the game's time scale is 0). Every
// choice is an authored setting; nothing else in the game drives it.
//
// Each enabled tween starts from its start value, applied in the first frame: the element jumps
// there and then plays. The rotation runs the other way round from position and scale: it starts
// at `_endRot` and turns back to `_startRot`, the shortest way.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hopfill {

class GenericTweenUI : public engine::Component {
 public:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  /// The sequence that plays the element's tweens (stale once it ended or was killed).
  [[nodiscard]] const engine::SequenceHandle& Sequence() const { return _sequence; }

 private:
  friend void RegisterUiTypes(engine::TypeRegistry& registry);

  engine::Ref<engine::RectTransform> _rectTransform;    // fetched at creation
  engine::SequenceHandle _sequence;                     // made at creation, filled at start
  bool _isIndependentFromTimeScale = false;             // = false
  float _animationTime = 1.0f;                          // = 1, seconds per tween
  engine::Ease _animationEase = engine::Ease::Linear;   // = Linear
  bool _canLoop = false;                                // = false
  int _loopCount = -1;                                  // = -1, for ever
  engine::LoopType _loopType = engine::LoopType::Yoyo;  // = Yoyo
  bool _posChange = true;                               // = true
  engine::Vec2 _startPos{0.0f, 0.0f};
  engine::Vec2 _endPos{0.0f, 0.0f};
  bool _scaleChange = false;  // = false
  engine::Vec3 _startScale{1.0f, 1.0f, 1.0f};
  engine::Vec3 _endScale{1.0f, 1.0f, 1.0f};
  bool _rotChange = false;                   // = false
  engine::Vec3 _startRot{0.0f, 0.0f, 0.0f};  // Euler degrees where the rotation ends
  engine::Vec3 _endRot{0.0f, 0.0f, 0.0f};    // Euler degrees where the rotation starts
};

}  // namespace hopfill
