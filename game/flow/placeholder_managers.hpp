#pragma once
// Manager components kept as places for later work: the store pins its object to the world
// origin; haptics and camera do nothing yet.
#include "engine/core/component.hpp"

namespace hopfill {

/// Every frame: world position (0, 0, 0) and identity local rotation; the scale is kept.
class StoreManager : public engine::Component {
 public:
  void OnUpdate() override;
};

class HapticManager : public engine::Component {};

class CameraManager : public engine::Component {};

}  // namespace hopfill
