/*
 * Passes plain and wrapped strings to the three log helpers on start; the wrappers still build
 * their strings although the sink discards them.
 */
#include "game/util/debug_examples.hpp"

#include "game/util/vask_utility.hpp"

namespace hopfill {

void DebugExamples::OnStart() {
  namespace V = VaskUtility;
  V::LogSuccess(this, "Vask forever!");
  V::LogError(this, V::Italic("Vask forever!"));
  V::Log(this, V::Color("Forever", "blue") + V::Color("Vask!", "orange"));
  V::Log(this, V::Bold("Vask!"));
  V::Log(this, V::Italic("Vask"));
  V::Log(this, V::Color("Vask", "yellow"));
}

}  // namespace hopfill
