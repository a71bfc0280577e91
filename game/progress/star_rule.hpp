#pragma once
// How well a won level was played, against its par (the fewest slides that win it): three stars
// at par (or under it, should a player beat the search), two within par + 2, one otherwise.
#include <cstdint>
#include <string>

namespace hopfill {

inline constexpr std::int32_t kMaxStars = 3;

/// The stars a win in `moves` slides earns; 0 when the par is not known (0 or below).
[[nodiscard]] std::int32_t StarsForMoves(std::int32_t moves, std::int32_t par);

/// `stars` filled stars then empty ones up to three ("★★☆"); "" for 0 (no par to rate by).
[[nodiscard]] std::string StarsText(std::int32_t stars);

}  // namespace hopfill
