/*
 * Describes the physics components to the type registry, one chain of calls per type:
 * RegisterComponent names the type and the Property calls that follow add to it. Each property
 * pairs a string name with a getter and a setter, so the names stay the same when an accessor is
 * renamed.
 */
#include "engine/physics/physics_types.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/physics/physics.hpp"

namespace engine {

void RegisterPhysicsTypes(TypeRegistry& registry) {
  registry.RegisterComponent<Rigidbody>("Rigidbody")
      .Property("velocity", &Rigidbody::Velocity, &Rigidbody::SetVelocity)
      .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic)
      .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity);
  // isTrigger and center are listed again for each collider type, so a property meant for both
  // shapes has to be added to both chains.
  registry.RegisterComponent<BoxCollider>("BoxCollider")
      .Property("isTrigger", &BoxCollider::IsTrigger, &BoxCollider::SetIsTrigger)
      .Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
      .Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
  registry.RegisterComponent<SphereCollider>("SphereCollider")
      .Property("isTrigger", &SphereCollider::IsTrigger, &SphereCollider::SetIsTrigger)
      .Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);

}

}  // namespace engine
