#pragma once
// An image the engine's UI draws as coloured rectangles: at creation every horizontal run of
// equally coloured, visible pixels of `image` becomes one child element with an Image, anchored
// to its share of this element's rectangle, so the picture fills the rectangle and scales with
// it. Fully transparent pixels are left out. Meant for small pictures such as the logo (a run per
// row and colour, so a few hundred elements at most).
#include <memory>

#include "engine/core/component.hpp"
#include "engine/io/texture.hpp"

namespace hopfill {

class PixelImage : public engine::Component {
 public:
  std::shared_ptr<engine::Texture> image;  // = none; nothing is drawn without one

  void OnCreate() override;

 private:
  int runs_ = 0;  // child elements made, for their names
};

}  // namespace hopfill
