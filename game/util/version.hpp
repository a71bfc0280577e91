#pragma once
// The game's name and version, as shown in --help and the window title.
namespace hopfill {
inline constexpr const char* kGameName = "hopfill";
const char* Version();
}  // namespace hopfill
