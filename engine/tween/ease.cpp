/*
 * Turns a clamped time fraction into eased progress, and converts eases and loop types to and from
 * the names used in data files. EaseValue clamps first and then picks one formula, and the power
 * families share the Pow helpers. The name functions use an enum value directly as an array index,
 * so the tables must keep the order of the enums in the header.
 */
#include "engine/tween/ease.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Indexed by the enum's value: OutQuad is 2 and its name stands at index 2. A new ease needs its
// name at the same position, or both directions of the lookup go wrong.
constexpr std::array<std::string_view, kEaseCount> kEaseNames{
    "Linear",   "InQuad",  "OutQuad",  "InOutQuad",  "InCubic", "OutCubic", "InOutCubic",
    "InQuart",  "OutQuart", "InOutQuart", "InSine", "OutSine", "InOutSine", "InExpo",
    "OutExpo",  "InOutExpo", "InBack", "OutBack",  "InOutBack"};

constexpr std::array<std::string_view, 3> kLoopNames{"Restart", "Yoyo", "Incremental"};

float Pow(float v, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= v;
  return r;
}
float PowIn(float t, int n) { return Pow(t, n); }
float PowOut(float t, int n) { return 1 - Pow(1 - t, n); }
// The halves meet at 0.5. With n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 -
// 0.25 / 2 = 0.875.
float PowInOut(float t, int n) {
  return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(2 - 2 * t, n) / 2;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return PowInOut(t, 2);
    case Ease::InCubic: return PowIn(t, 3);
    case Ease::OutCubic: return PowOut(t, 3);
    case Ease::InOutCubic: return PowInOut(t, 3);
    case Ease::InQuart: return PowIn(t, 4);
    case Ease::OutQuart: return PowOut(t, 4);
    case Ease::InOutQuart: return PowInOut(t, 4);
    case Ease::InSine: return t == 1 ? 1 : 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return t == 1 ? 1 : (1 - std::cos(t * kPi)) / 2;
    // At t = 0 the formula alone would give 2^-10, about 0.001, so the start is returned
    // explicitly.
    case Ease::InExpo: return t == 0 ? 0 : std::exp2(10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
    // Dips to about -0.1 near t = 0.42 before rising, so callers must accept progress outside
    // 0..1.
    case Ease::InBack: return t == 1 ? 1 : (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      if (t == 0) return 0;
      const float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      if (t == 0 || t == 1) return t;
      const float u = 2 * t;
      if (t < 0.5f) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
      const float v = u - 2;
      return (v * v * ((kBackInOut + 1) * v + kBackInOut) + 2) / 2;
    }
  }
  // Reached only by a value that is no enumerator. It then plays as linear, which matches the
  // fallback in EaseName.
  return t;
}

std::string_view EaseName(Ease ease) {
  const auto i = static_cast<std::size_t>(ease);
  return i < kEaseNames.size() ? kEaseNames[i] : std::string_view("Linear");
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kEaseNames.size(); ++i) {
    if (kEaseNames[i] == name) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

std::string_view LoopTypeName(LoopType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kLoopNames.size() ? kLoopNames[i] : std::string_view("Restart");
}

std::optional<LoopType> LoopTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kLoopNames.size(); ++i) {
    if (kLoopNames[i] == name) return static_cast<LoopType>(i);
  }
  return std::nullopt;
}

}  // namespace engine
