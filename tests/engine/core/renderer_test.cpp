// A renderer's own materials: copied from the shared one on first use, once, at any index.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/common/test_world.hpp"

namespace {

TEST(Renderer, OwnMaterialsAreCopiedOnceAtAnyIndexAndSharedOnesStayUntouched) {
  testing_world::TestWorld world;
  auto& r = world.Engine().CreateObject("o").AddComponent<engine::Renderer>();
  auto shared = std::make_shared<engine::Material>();
  // Indices on both sides of the 64 kept as bits.
  for (const std::size_t index : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{70}}) {
    SCOPED_TRACE(index);
    std::vector<std::shared_ptr<engine::Material>> materials(index + 1, shared);
    r.SetSharedMaterials(materials);
    EXPECT_FALSE(r.HasOwnMaterial(index));
    engine::Material& own = r.GetMaterial(index);
    own.color = engine::Color::Red();
    EXPECT_TRUE(r.HasOwnMaterial(index));
    EXPECT_EQ(&r.GetMaterial(index), &own) << "a second use copies again";
    EXPECT_EQ(shared->color, engine::Color::White()) << "the shared material changed";
    EXPECT_EQ(r.MaterialAt(index)->color, engine::Color::Red());
    if (index > 0) {
      EXPECT_FALSE(r.HasOwnMaterial(index - 1));
    }
  }
  r.SetSharedMaterials({shared});
  EXPECT_FALSE(r.HasOwnMaterial(0)) << "new shared materials are not the renderer's own";
  EXPECT_FALSE(r.HasOwnMaterial(70));
}

// Renderers hold the number of their mesh's name. A data file naming more meshes than a number can
// count must not make two names read alike: the names past the last share an entry no mesh has.
// In a child process, as the names are kept for the whole run.
TEST(RendererDeathTest, MeshNamesPastTheLastNumberShareAnEntryNoMeshHas) {
  EXPECT_EXIT(
      {
        engine::Renderer first;
        first.SetMesh("tile");
        std::vector<engine::Renderer> many(70000);
        for (std::size_t i = 0; i < many.size(); ++i) many[i].SetMesh("mesh " + std::to_string(i));
        const bool earlyKept = first.Mesh() == "tile" && many[100].Mesh() == "mesh 100";
        const bool lateShared = many.back().Mesh() == "(too many mesh names)" &&
                                many[69998].Mesh() == many.back().Mesh();
        std::exit(earlyKept && lateShared ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The main camera follows every change at once, within the frame: cameras added (one earlier in
// the hierarchy wins), switched off, their object switched off, destroyed (before the frame's end
// deletes them) and deleted.
TEST(Camera, MainFollowsCamerasAddedSwitchedAndDestroyedAtOnce) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  engine::SceneObject& holder = e.CreateObject("holder");
  engine::SceneObject& later = e.CreateObject("later");
  auto& second = later.AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::Main(), &second);
  // Made after the other, but before it in the hierarchy.
  engine::SceneObject& inner = e.CreateObject("inner", &holder.Transform());
  auto& first = inner.AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::Main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(), &second);
  first.SetEnabled(true);
  holder.SetActive(false);
  EXPECT_EQ(engine::Camera::Main(), &second);
  holder.SetActive(true);
  EXPECT_EQ(engine::Camera::Main(), &first);
  first.SetEnabled(false);
  bool destroyed = false;
  e.AddFrameCallback(engine::FramePhase::Tweens, [&] {
    if (destroyed) return;
    destroyed = true;
    e.Destroy(later);
    EXPECT_EQ(engine::Camera::Main(), nullptr) << "a destroyed camera is main until the frame ends";
  });
  world.Step();
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(engine::Camera::Main(), &first);
  e.DestroyImmediate(holder);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
}

}  // namespace
