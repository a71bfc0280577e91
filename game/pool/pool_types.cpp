/*
 * Registers the pool components with the type registry, so that scenes can author them by name and
 * a dump can show their state. Authored members are bound by pointer, while pool contents are
 * worked out by a callback at each read.
 */
#include "game/pool/pool_types.hpp"

#include "game/pool/object_pool.hpp"
#include "game/pool/pool_object.hpp"
#include "game/pool/spawner_example.hpp"

namespace hopfill {

namespace {

// The spawner's shared pools stay null until one with both templates is enabled, so 0 means either
// no pool yet or an empty one.
int PooledCountOf(const std::unique_ptr<ObjectPoolVask<PoolObject>>& pool) {
  return pool ? pool->PooledCount() : 0;
}

}  // namespace

void RegisterPoolTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<ObjectPool>("ObjectPool")
      .ReadOnly("objectPool", [](const ObjectPool& p, engine::WriteContext&) {
        engine::Json queues = engine::Json::object();
        for (const auto& [name, length] : p.QueueLengths()) queues[name] = length;
        return queues;
      });
  // No fields: its one setting, the return callback, is given at run time through Initialize.
  r.RegisterComponent<PoolObject>("PoolObject");
  // The pools are shared by every spawner; the dump shows how many objects wait in each.
  r.RegisterComponent<SpawnerExample>("SpawnerExample")
      .Field("cubeTemplate", &SpawnerExample::cubeTemplate)
      .Field("sphereTemplate", &SpawnerExample::sphereTemplate)
      .Field("number", &SpawnerExample::number)
      .ReadOnly("cubesPooled",
                [](const SpawnerExample&) { return PooledCountOf(SpawnerExample::_cubePool); })
      .ReadOnly("spheresPooled",
                [](const SpawnerExample&) { return PooledCountOf(SpawnerExample::_spherePool); });
  r.RegisterComponent<ShapeShredder>("ShapeShredder");
}

}  // namespace hopfill
