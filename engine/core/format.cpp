#include "engine/core/format.hpp"

namespace engine {

std::string PadDigits(std::int64_t value, int digits) {
  // Work on the magnitude as unsigned so the most negative value has no overflow.
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string body = std::to_string(magnitude);
  if (digits > 0 && body.size() < static_cast<std::size_t>(digits)) {
    body.insert(0, static_cast<std::size_t>(digits) - body.size(), '0');
  }
  return negative ? "-" + body : body;
}

}  // namespace engine
