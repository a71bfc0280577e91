// A component that destroys its own object from OnCreate (a duplicate single instance does), with
// no frame running: the destroy waits until the hooks being run are done.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"

namespace {

class SelfDestroying : public engine::Component {
 public:
  void OnCreate() override { Object().OwnerEngine().Destroy(Object()); }
};

class Bystander : public engine::Component {
 public:
  void OnCreate() override { created = true; }
  bool created = false;
};

TEST(DestroyWhileWaking, AnObjectDestroyedFromOnCreateGoesAfterItsHooksOutsideAFrame) {
  engine::Engine e;
  engine::SceneObject& alone = e.CreateObject("Alone");
  const auto life = alone.LifeToken();
  alone.AddComponent<SelfDestroying>();
  EXPECT_FALSE(*life)
      << "outside a frame and any construction, it goes before AddComponent returns";

  // Inside a construction scope, as a scene or a template is built: the rest is still woken.
  engine::SceneObject* kept = nullptr;
  engine::LifeToken doomed;
  {
    engine::Engine::ConstructionScope scope(e);
    engine::SceneObject& first = e.CreateObject("First");
    doomed = first.LifeToken();
    first.AddComponent<SelfDestroying>();
    kept = &e.CreateObject("Kept");
    kept->AddComponent<Bystander>();
  }
  EXPECT_FALSE(*doomed);
  ASSERT_TRUE(kept->IsAlive());
  EXPECT_TRUE(kept->GetComponent<Bystander>()->created);
}

}  // namespace
