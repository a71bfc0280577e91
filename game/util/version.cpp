/*
 * Hands out the version as a string literal, which callers must not free.
 */
#include "game/util/version.hpp"

namespace hopfill {
const char* Version() { return "0.1.0"; }
}  // namespace hopfill
