#pragma once
// Shows the stack pool in use: the primary mouse button spawns a cube, the secondary one a sphere,
// both from pools, at the spawner's position and at rest. A shredder (ShapeShredder) switches off
// whatever falls into it, which sends it back to its pool.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "game/pool/object_pool_vask.hpp"
#include "game/pool/pool_object.hpp"

namespace hopfill {

class SpawnerExample : public engine::Component {
 public:
  std::shared_ptr<const engine::ObjectTemplate> cubeTemplate;    // a PoolObject and a body
  std::shared_ptr<const engine::ObjectTemplate> sphereTemplate;  // a PoolObject and a body
  int number = 0;                                                // = 0; cubes made up front

  // Shared by every spawner and kept across scenes; each enabling replaces both (the objects of
  // the pools it replaces stay in their scene).
  static inline std::unique_ptr<ObjectPoolVask<PoolObject>> _cubePool;
  static inline std::unique_ptr<ObjectPoolVask<PoolObject>> _spherePool;

  void OnEnable() override;
  void OnUpdate() override;

 private:
  void OnPull(PoolObject&) {}
  void OnPush(PoolObject&) {}
  void Spawn(ObjectPoolVask<PoolObject>& pool);
};

/// Switches off every object whose collider enters its trigger volume.
class ShapeShredder : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace hopfill
