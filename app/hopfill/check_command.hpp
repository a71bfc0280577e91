#pragma once
// `hopfill --check [FILE]`: the level checker on the command line.
#include <string>

namespace hopfill::app {

/// Checks every game scene of the scene list in `dataDir`, or the one scene `file` (a path to a
/// file inside the data folder, or a name relative to it). Prints each problem on standard output
/// and a summary on standard error. Returns 0 when clean, 3 when a problem was found (a `file`
/// that is no scene, a folder or a loop of links say, included), 2 when `file` names nothing
/// inside the data folder.
[[nodiscard]] int RunLevelCheck(const std::string& dataDir, const std::string& file);

}  // namespace hopfill::app
