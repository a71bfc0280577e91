#pragma once
// Number formats the game's texts use.
#include <cstdint>
#include <string>

namespace engine {

/// "{0:D<digits>}": at least `digits` digits after the sign, padded with zeros.
/// PadDigits(7, 3) is "007", PadDigits(-7, 3) is "-007", PadDigits(1000, 3) is "1000".
[[nodiscard]] std::string PadDigits(std::int64_t value, int digits);

}  // namespace engine
