#pragma once
// Eases its object toward another transform every frame, `yOffset` above it.
#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace hopfill {

class LerpFollower : public engine::Component {
 public:
  engine::Ref<engine::Transform> objectToFollow;
  float followSpeed = 10;  // per second; 1 / followSpeed seconds or shorter frames land on it
  float yOffset = 0;

  void SetObjectToFollow(engine::Transform& target, float speed, float offset);
  void OnUpdate() override;
};

}  // namespace hopfill
