#include "game/pool/spawner_example.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input_state.hpp"
#include "engine/physics/physics.hpp"

namespace hopfill {

namespace {

engine::ObjectTemplate TemplateOrEmpty(const std::shared_ptr<const engine::ObjectTemplate>& t) {
  return t ? *t : engine::ObjectTemplate{};
}

}  // namespace

void SpawnerExample::OnEnable() {
  // A pool needs a template to make objects from; one missing is an authoring slip to report,
  // not a reason to stop the scene.
  if (!cubeTemplate || !sphereTemplate) {
    engine::Log::Error("SpawnerExample on {} needs both cubeTemplate and sphereTemplate",
                       Transform().Path());
    return;
  }
  _cubePool = std::make_unique<ObjectPoolVask<PoolObject>>(
      TemplateOrEmpty(cubeTemplate),
      // The pools outlive the spawner (they are shared and kept across scenes).
      [self = engine::Ref<SpawnerExample>(this)](PoolObject& p) {
        if (self) self->OnPull(p);
      },
      [self = engine::Ref<SpawnerExample>(this)](PoolObject& p) {
        if (self) self->OnPush(p);
      },
      number);
  _spherePool = std::make_unique<ObjectPoolVask<PoolObject>>(TemplateOrEmpty(sphereTemplate), 0);
}

void SpawnerExample::OnUpdate() {
  if (engine::Input::GetMouseButtonDown(0) && _cubePool) Spawn(*_cubePool);
  if (engine::Input::GetMouseButtonDown(1) && _spherePool) Spawn(*_spherePool);
}

void SpawnerExample::Spawn(ObjectPoolVask<PoolObject>& pool) {
  PoolObject& p = pool.Pull(Transform().Position());
  if (auto* body = p.GetComponent<engine::Rigidbody>()) body->SetVelocity(engine::Vec3(0.0f));
}

void ShapeShredder::OnTriggerEnter(engine::Collider& other) { other.Object().SetActive(false); }

}  // namespace hopfill
