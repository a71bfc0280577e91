#pragma once
// Random integers for game code: a seedable generator owned by the engine instance, so a run with
// a given seed repeats exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 5489u) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  /// A whole number in [min, max); min itself when max <= min.
  [[nodiscard]] int Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(gen_);
  }
  /// A float in [min, max].
  [[nodiscard]] float Range(float min, float max) {
    std::uniform_real_distribution<float> d(min, max);
    return d(gen_);
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
