#pragma once
// Shows the text wrappers and the (silent) log helpers in use when its scene starts.
#include "engine/core/component.hpp"

namespace hopfill {

class DebugExamples : public engine::Component {
 public:
  void OnStart() override;
};

}  // namespace hopfill
