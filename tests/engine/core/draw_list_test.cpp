#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "engine/core/draw_list.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Mat4;
using engine::Renderer;
using engine::SceneObject;
using engine::Vec3;

// What drawing reads of a renderer.
struct Seen {
  Mat4 world;
  const engine::Material* material;
  std::uint16_t mesh;
};

// What drawing must see, found the slow way: every enabled renderer on an object active in the
// hierarchy, by a walk of the active and the kept scene, at its transform's world matrix, with
// its first material and its mesh as they are now.
std::map<const Renderer*, Seen> ByWalk(engine::Engine& e) {
  std::map<const Renderer*, Seen> out;
  for (const engine::Scene* s : {&e.ActiveScene(), &e.KeptScene()}) {
    for (SceneObject* o : s->AllObjectsInHierarchyOrder()) {
      if (!o->ActiveInHierarchy()) continue;
      for (Renderer* r : o->GetComponents<Renderer>()) {
        if (r->Enabled()) {
          out[r] = {o->Transform().LocalToWorldMatrix(), r->MaterialAt(0), r->MeshNumber()};
        }
      }
    }
  }
  return out;
}

std::map<const Renderer*, Seen> ByList(engine::Engine& e) {
  std::map<const Renderer*, Seen> out;
  e.Drawn().ForEachDrawnRenderer([&out](const engine::DrawList::Item& item) {
    EXPECT_TRUE(out.emplace(&item.renderer, Seen{item.world, item.material, item.mesh}).second)
        << "a renderer visited twice";
  });
  return out;
}

void ExpectSame(const std::map<const Renderer*, Seen>& want,
                const std::map<const Renderer*, Seen>& got, int round) {
  ASSERT_EQ(want.size(), got.size()) << "round " << round;
  for (const auto& [r, seen] : want) {
    const auto it = got.find(r);
    ASSERT_NE(it, got.end()) << "round " << round << ": " << r->Object().Transform().Path();
    ASSERT_EQ(seen.material, it->second.material) << "round " << round << ": material";
    ASSERT_EQ(seen.mesh, it->second.mesh) << "round " << round << ": mesh";
    const Mat4& m = seen.world;
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k) {
        ASSERT_NEAR(m[c][k], it->second.world[c][k], 1e-4f)
            << "round " << round << ": " << r->Object().Transform().Path();
      }
    }
  }
}

// Random edits of a small tree, each round checked against the walk: every setter, re-parenting,
// switching objects and renderers off and on (a hidden renderer whose parent moves meanwhile is
// the case a kept matrix gets wrong), destroying, adding and moving objects to the kept scene,
// changing meshes and materials (the list keeps them: a stale one would draw the old look).
TEST(DrawList, FollowsEveryChangeOfPlacementActivityAndLifeAsAWalkWouldSeeIt) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  std::mt19937 rng(7);
  auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  auto real = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<engine::Ref<SceneObject>> objects;  // a destroyed one drops out
  auto add = [&](SceneObject* parent) {
    SceneObject& o = e.CreateObject("o" + std::to_string(objects.size()),
                                    parent ? &parent->Transform() : nullptr);
    o.Transform().SetLocalPosition({real(-3, 3), real(-3, 3), real(-3, 3)});
    if (pick(3) != 0) o.AddComponent<Renderer>();
    objects.emplace_back(&o);
  };
  for (int i = 0; i < 6; ++i) add(nullptr);
  for (int i = 0; i < 24; ++i) add(objects[pick(objects.size())].Get());
  // The list is made from what is there now, then follows.
  ExpectSame(ByWalk(e), ByList(e), -1);

  for (int round = 0; round < 400; ++round) {
    std::erase_if(objects, [](const engine::Ref<SceneObject>& o) { return !o; });
    if (objects.size() < 8) add(nullptr);
    SceneObject& o = *objects[pick(objects.size())];
    engine::Transform& t = o.Transform();
    switch (pick(15)) {
      case 0: t.SetLocalPosition({real(-5, 5), real(-5, 5), real(-5, 5)}); break;
      case 1: t.SetLocalEulerAngles({real(-180, 180), real(-180, 180), real(-180, 180)}); break;
      case 2: t.SetLocalScale({real(0.2f, 3), real(0.2f, 3), real(-3, -0.2f)}); break;
      case 3: t.SetPosition({real(-5, 5), 0, real(-5, 5)}); break;
      case 4: t.SetRotation(engine::QuatFromEuler({0, real(-90, 90), 0})); break;
      case 5: t.SetParent(pick(4) == 0 ? nullptr : &objects[pick(objects.size())]->Transform(),
                          pick(2) == 0);
        break;
      case 6: o.SetActive(!o.ActiveSelf()); break;
      case 7:
        if (auto* r = o.GetComponent<Renderer>()) r->SetEnabled(!r->Enabled());
        break;
      case 8: add(&o); break;
      case 9:
        if (pick(3) == 0) e.Destroy(o);
        break;
      case 10:
        if (auto* r = o.GetComponent<Renderer>()) e.Destroy(*r);
        break;
      case 11:
        if (pick(4) == 0) e.DontDestroyOnLoad(o);
        break;
      case 12:
        if (auto* r = o.GetComponent<Renderer>()) r->SetMesh(pick(2) == 0 ? "tile" : "sphere");
        break;
      case 13:
        if (auto* r = o.GetComponent<Renderer>()) r->GetMaterial().color.r = real(0, 1);
        break;
      case 14:
        if (auto* r = o.GetComponent<Renderer>()) {
          r->SetMaterialValue(0, {{real(0, 1), 0.5f, 0.5f, 1}, engine::Shading::Unlit});
        }
        break;
    }
    if (round % 3 == 0) ExpectSame(ByWalk(e), ByList(e), round);
    if (round % 50 == 0) world.Step();
  }
  ExpectSame(ByWalk(e), ByList(e), 400);
}

// The case kept matrices get wrong: a tile's wall is hidden while the tile hops, its floor is
// drawn (which takes the tile's moved flag down), and the wall shows again where the tile is now.
TEST(DrawList, ARendererShownAgainIsWhereItsParentMovedWhileItWasHidden) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  SceneObject& tile = e.CreateObject("tile");
  e.CreateObject("floor", &tile.Transform()).AddComponent<Renderer>();
  SceneObject& wall = e.CreateObject("wall", &tile.Transform());
  wall.AddComponent<Renderer>();
  ExpectSame(ByWalk(e), ByList(e), 0);
  wall.SetActive(false);
  tile.Transform().SetLocalPosition({4, 1, 2});
  ExpectSame(ByWalk(e), ByList(e), 1);
  wall.SetActive(true);
  ExpectSame(ByWalk(e), ByList(e), 2);
  wall.GetComponent<Renderer>()->SetEnabled(false);
  tile.Transform().SetLocalEulerAngles({0, 90, 0});
  ExpectSame(ByWalk(e), ByList(e), 3);
  wall.GetComponent<Renderer>()->SetEnabled(true);
  ExpectSame(ByWalk(e), ByList(e), 4);
}

// Many frames between two walks (a window hidden, a long load), each moving and deleting more
// objects than the list keeps aside, the new objects often at the addresses of the deleted: the
// list drops the gone ones as they pile up (it must never touch one again), and must still
// follow every new one.
TEST(DrawList, PlacesNewObjectsRightAfterManyMovedOnesWentBetweenTwoWalks) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  std::vector<SceneObject*> live;
  auto make = [&](int n, float x) {
    for (int i = 0; i < n; ++i) {
      SceneObject& o = e.CreateObject("o");
      o.AddComponent<Renderer>();
      o.Transform().SetLocalPosition({x, float(i), 0});
      live.push_back(&o);
    }
  };
  make(150, 0);
  ExpectSame(ByWalk(e), ByList(e), 0);
  for (int frame = 1; frame <= 6; ++frame) {
    for (SceneObject* o : live) o->Transform().SetLocalPosition({float(frame), 0, 1});
    for (std::size_t i = 0; i < live.size(); i += 2) e.Destroy(*live[i]);
    world.Step();  // the destroyed ones are deleted here
    std::vector<SceneObject*> kept;
    for (std::size_t i = 1; i < live.size(); i += 2) kept.push_back(live[i]);
    live = kept;
    make(100, float(frame) * 10);
  }
  ExpectSame(ByWalk(e), ByList(e), 7);
  // Nothing deleted now, so only the moved objects are followed: a new object the list took for
  // a gone one at its address would keep its flag and stay where it was.
  for (SceneObject* o : live) o->Transform().SetLocalPosition({-1, -2, -3});
  ExpectSame(ByWalk(e), ByList(e), 8);
}

TEST(DrawList, DrawsNeitherAHalfBuiltSceneNorWhatALoadDestroyed) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  e.SetSceneList({{"first", [](engine::Engine& en, engine::Scene&) {
                     en.CreateObject("a").AddComponent<Renderer>();
                   }},
                  testing_world::SteppedScene(
                      "second", {[](engine::Engine& en) { en.CreateObject("b").AddComponent<Renderer>(); },
                                 [](engine::Engine& en) { en.CreateObject("c").AddComponent<Renderer>(); }})});
  e.LoadSceneNow(0);
  EXPECT_EQ(ByList(e).size(), 1u);
  const auto load = e.LoadSceneAsync(1, 1);
  world.Step();  // "b" is built out of sight
  EXPECT_FALSE(load->IsDone());
  ExpectSame(ByWalk(e), ByList(e), 0);
  EXPECT_EQ(ByList(e).size(), 1u);
  while (!load->IsDone()) world.Step();
  ExpectSame(ByWalk(e), ByList(e), 1);
  EXPECT_EQ(ByList(e).size(), 2u);
  EXPECT_EQ(e.Drawn().RendererCount(), 2u);  // the first scene's went with it
}

TEST(DrawList, GivesTheDrawPassItsComponentsInHierarchyOrder) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  SceneObject& late = e.CreateObject("late root");
  SceneObject& first = e.CreateObject("first root");
  SceneObject& child = e.CreateObject("child", &first.Transform());
  auto& childCamera = child.AddComponent<engine::Camera>();
  auto& lateCamera = late.AddComponent<engine::Camera>();
  auto& firstCamera = first.AddComponent<engine::Camera>();
  auto& secondOnFirst = first.AddComponent<engine::Camera>();
  late.Transform().SetParent(&first.Transform());  // now first's second child
  SceneObject& kept = e.CreateObject("kept");
  auto& keptCamera = kept.AddComponent<engine::Camera>();
  e.DontDestroyOnLoad(kept);
  SceneObject& off = e.CreateObject("off", &child.Transform());
  off.AddComponent<engine::Camera>();
  off.SetActive(false);
  std::vector<engine::Component*> order;
  e.Drawn().DrawPassInHierarchyOrder(order);
  const std::vector<engine::Component*> want = {&firstCamera, &secondOnFirst, &childCamera,
                                                &lateCamera, &keptCamera};
  EXPECT_EQ(order, want);
}

}  // namespace
