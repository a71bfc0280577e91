/*
 * Writes one colour through each renderer reference that still resolves, skipping the rest.
 */
#include "game/movers/recorded_player_coloring.hpp"

namespace hopfill {

void RecordedPlayerColoring::SetColor(const engine::Color& color) {
  for (const auto& r : playerRenderers) {
    if (r) r->GetMaterial(0).color = color;
  }
}

}  // namespace hopfill
