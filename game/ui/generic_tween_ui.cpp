#include "game/ui/generic_tween_ui.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace hopfill {

void GenericTweenUI::OnCreate() {
  _rectTransform = GetComponent<engine::RectTransform>();
  _sequence = engine::Tween::Sequence();
}

void GenericTweenUI::OnStart() {
  // The sequence made at creation ends in the first tween update that finds it empty; an element
  // shown in the middle of a frame starts only in the next one, so it gets a fresh sequence.
  if (!_sequence.IsActive()) _sequence = engine::Tween::Sequence();
  if (_isIndependentFromTimeScale) _sequence.SetRealTime(true);
  if (_posChange) {
    if (_rectTransform) {
      _sequence.Join(engine::Tween::AnchorPos(*_rectTransform, _endPos, _animationTime)
                         .From(_startPos)
                         .SetEase(_animationEase));
    } else {
      // A designer put the component on an object that is no interface element: say so rather
      // than move nothing in silence.
      engine::Log::Warning("GenericTweenUI on {} has no RectTransform; its position does not move",
                           Object().Name());
    }
  }
  if (_scaleChange) {
    _sequence.Join(engine::Tween::Scale(Transform(), _endScale, _animationTime)
                       .From(_startScale)
                       .SetEase(_animationEase));
  }
  if (_rotChange) {
    _sequence.Join(engine::Tween::RotateWorld(Transform(), _startRot, _animationTime)
                       .From(_endRot)
                       .SetEase(_animationEase));
  }
  if (_canLoop) _sequence.SetLoops(_loopCount, _loopType);
}

void GenericTweenUI::OnDestroy() { _sequence.Kill(); }

}  // namespace hopfill
