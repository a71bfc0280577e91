#pragma once
// Ease curves: the progress p (usually 0..1, the back family overshoots) for an elapsed fraction
// t of a tween's duration. The formulas are the usual ones:
//   InQuad t^2, OutQuad 1 - (1 - t)^2, InOutQuad 2t^2 below t = 1/2, else 1 - (2 - 2t)^2 / 2,
// and likewise for the cubic (power 3) and quartic (power 4) families; sine
// 1 - cos(t pi/2), sin(t pi/2), (1 - cos(t pi)) / 2; expo 2^(10t - 10), 1 - 2^(-10t) with
// exact ends at 0 and 1; back with the overshoot 1.70158 (1.70158 x 1.525 for in-out).
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
};
inline constexpr int kEaseCount = 19;

/// The progress of `ease` at fraction `t`. `t` outside 0..1 is clamped first, so every curve
/// starts at exactly 0 and ends at exactly 1.
[[nodiscard]] float EaseValue(Ease ease, float t);

/// The ease's name as written in data files ("Linear", "OutQuad", ...).
[[nodiscard]] std::string_view EaseName(Ease ease);
/// The ease called `name` (exact spelling, as EaseName gives it); nothing for an unknown name.
[[nodiscard]] std::optional<Ease> EaseFromName(std::string_view name);

/// How a looping sequence continues from one play to the next.
enum class LoopType : std::uint8_t {
  Restart,      // every play runs from the start values to the end values again
  Yoyo,         // every second play runs backwards, from the end values to the start values
  Incremental,  // every play starts where the last one ended and moves by the same amount
};

[[nodiscard]] std::string_view LoopTypeName(LoopType type);  // "Restart", "Yoyo", "Incremental"
[[nodiscard]] std::optional<LoopType> LoopTypeFromName(std::string_view name);

}  // namespace engine
