#pragma once
// Tints a recorded character: the first material of each listed renderer (its own copy).
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/renderer.hpp"

namespace hopfill {

class RecordedPlayerColoring : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Renderer>> playerRenderers;

  void SetColor(const engine::Color& color);
};

}  // namespace hopfill
