/*
 * Checks the scene, list and random helpers of hopfill::ExtensionMethods, and the wait for a
 * list's size to change, against a live engine. The fixture gives each test its own world, and At
 * places named objects in it. Transform helpers are judged mainly by world position, list helpers
 * by contents and order, and the shuffle by counting many seeded draws. The last test steps the
 * world by hand, because a waiting routine notices a change only when frames run.
 */
#include "game/util/extension_methods.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/routine/routine.hpp"
#include "game/util/wait_for_collection_size_change.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace ext = hopfill::ExtensionMethods;
using engine::Vec3;

TEST(ExtensionMethods, GetAxisPositionReplacesOnlyTheGivenComponents) {
  struct Case {
    std::optional<float> x, y, z;
    Vec3 expected;
  };
  // An absent optional keeps the base component, while a present zero replaces it: x = 0 and z =
  // -4 turn (1, 2, 3) into (0, 2, -4). A helper that tested the value instead of its presence
  // would fail the third row.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, {1, 2, 3}},
      {std::nullopt, 9.0f, std::nullopt, {1, 9, 3}},
      {0.0f, std::nullopt, -4.0f, {0, 2, -4}},
      {7.0f, 8.0f, 9.0f, {7, 8, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(ext::GetAxisPosition({1, 2, 3}, c.x, c.y, c.z), c.expected);
}

class Helpers : public ::testing::Test {
 protected:
  engine::Engine& engine() { return world_.Engine(); }
  // The position is set after the object has its parent, so p is a world position even under a
  // moved or scaled one.
  engine::Transform& At(const char* name, Vec3 p, engine::Transform* parent = nullptr) {
    auto& o = engine().CreateObject(name, parent);
    o.Transform().SetPosition(p);
    return o.Transform();
  }
  testing_world::TestWorld world_;
};

TEST_F(Helpers, PlacementHelpersWorkInWorldSpace) {
  engine::Transform& parent = At("Parent", {10, 0, 0});
  // The parent's offset and scale keep local and world values apart: world (1, 2, 3) is local
  // (-4.5, 1, 1.5) here, so a helper that wrote local coordinates would miss the results below.
  parent.SetLocalScale(Vec3(2));
  engine::Transform& t = At("Child", {1, 2, 3}, &parent);
  ext::ChangeAxisPos(t, std::nullopt, 5.0f);
  EXPECT_EQ(t.Position(), Vec3(1, 5, 3));
  ext::ChangeAxisPosFlat(t);
  EXPECT_EQ(t.Position(), Vec3(1, 0, 3));
  t.SetEulerAngles({0, 45, 0});
  // World position goes to the origin although the parent stands at x = 10, but the scale is reset
  // locally, so the parent's factor of 2 still applies to the child.
  ext::ResetTransformation(t);
  EXPECT_EQ(t.Position(), Vec3(0, 0, 0));
  EXPECT_NEAR(t.EulerAngles().y, 0.0f, 1e-4f);
  EXPECT_EQ(t.LocalScale(), Vec3(1));

  EXPECT_EQ(ext::GetDirectionBetween(At("A", {1, 1, 1}), At("B", {1, 1, 4})), Vec3(0, 0, 1));
  // Coincident points have no direction, and dividing by their zero distance would give NaN; the
  // zero vector is the agreed answer.
  EXPECT_EQ(ext::GetDirectionBetween(At("C", {2, 2, 2}), At("D", {2, 2, 2})), Vec3(0, 0, 0));
}

TEST_F(Helpers, HierarchyHelpersMoveAndDestroyEveryChild) {
  engine::Transform& from = At("From", {0, 0, 0});
  engine::Transform& to = At("To", {5, 0, 0});
  // Several children are needed because reparenting shrinks the list being walked; a loop that
  // advanced an index over it would leave some behind.
  for (const char* name : {"a", "b", "c"}) At(name, {1, 1, 1}, &from);
  ext::MoveChildren(from.Object(), to.Object());
  EXPECT_EQ(from.ChildCount(), 0);
  ASSERT_EQ(to.ChildCount(), 3);
  EXPECT_EQ(to.GetChild(0)->Object().Name(), "a");
  EXPECT_EQ(to.GetChild(2)->Object().Name(), "c");
  EXPECT_EQ(to.GetChild(1)->Position(), Vec3(1, 1, 1)) << "world placement kept";

  const engine::ObjectTemplate tmpl{"t",
                                    [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
                                      return e.CreateObject("Spawned");
                                    }};
  engine::SceneObject& spawned =
      ext::SpawnAndSetParent(from, to, tmpl, {7, 0, 0}, engine::QuatIdentity());
  EXPECT_EQ(spawned.Transform().Parent(), &to);
  // The target parent sits at x = 5, so a position taken as local would put the object at x = 12.
  EXPECT_EQ(spawned.Transform().Position(), Vec3(7, 0, 0));

  ext::DestroyChildren(to);
  EXPECT_EQ(to.ChildCount(), 0);
  EXPECT_TRUE(to.Object().IsAlive());
}

TEST_F(Helpers, OrderByDistanceIsStableAndLeavesItsInputAlone) {
  engine::Transform& center = At("Center", {0, 0, 0});
  engine::Transform& three = At("three", {3, 0, 0});
  engine::Transform& oneA = At("oneA", {0, 1, 0});
  engine::Transform& oneB = At("oneB", {0, 0, -1});
  engine::Transform& two = At("two", {0, 2, 0});
  // The distances are 3, 1, 1 and 2. The two at distance 1 must keep their input order, which is
  // why the test runs again with them exchanged.
  const std::vector<engine::Transform*> input{&three, &oneA, &oneB, &two};
  EXPECT_EQ(ext::OrderByDistance(input, center),
            (std::vector<engine::Transform*>{&oneA, &oneB, &two, &three}));
  const std::vector<engine::Transform*> swapped{&three, &oneB, &oneA, &two};
  EXPECT_EQ(ext::OrderByDistance(swapped, center),
            (std::vector<engine::Transform*>{&oneB, &oneA, &two, &three}));
  EXPECT_EQ(input[0], &three);
}

TEST_F(Helpers, ComponentsAreAddedOnlyWhenMissing) {
  struct Marker : engine::Component {};
  auto& o = engine().CreateObject("O");
  EXPECT_FALSE(ext::HasComponent<Marker>(o));
  Marker& m = ext::GetOrAddComponent<Marker>(o);
  // The same address and a count of one show that the second call found the first component
  // instead of adding another.
  EXPECT_EQ(&ext::GetOrAddComponent<Marker>(o), &m);
  EXPECT_EQ(o.GetComponents<Marker>().size(), 1u);
  EXPECT_TRUE(ext::HasComponent<Marker>(o));
}

TEST_F(Helpers, ShufflesComeOutInEveryOrderEquallyOften) {
  engine().Random().Seed(12345);
  constexpr int kDraws = 60000;
  std::map<std::vector<int>, int> orders;
  int swapped = 0;
  for (int i = 0; i < kDraws; ++i) {
    std::vector<int> three{0, 1, 2};
    ext::ShuffleList(three);
    ++orders[three];
    std::vector<int> two{0, 1};
    ext::ShuffleList(two);
    swapped += two[0] == 1 ? 1 : 0;
  }
  // Each of the six orders is expected 10000 times with a standard deviation near 91; 500 is
  // over five of them, so a fair shuffle never fails this and a biased one (such as drawing
  // from the whole list at every step) always does.
  ASSERT_EQ(orders.size(), 6u);
  // An order that never came up has no entry in the map and would escape this loop, so the size
  // check before it is needed too.
  for (const auto& [order, count] : orders)
    EXPECT_NEAR(count, kDraws / 6, 500) << order[0] << order[1] << order[2];
  // A fair shuffle swaps two members half the time, 30000 here, with a standard deviation near
  // 122. One that never left a member in place would swap them in every draw.
  EXPECT_NEAR(swapped, kDraws / 2, 600);

  std::vector<int> one{7};
  ext::ShuffleList(one);
  EXPECT_EQ(one, std::vector<int>{7});
  std::vector<int> none;
  ext::ShuffleList(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(Helpers, RemoveRandomTakesOneMemberAndSaysWhenTheListIsEmpty) {
  std::vector<std::string> list{"only"};
  EXPECT_EQ(ext::RemoveRandom(list), "only");
  EXPECT_TRUE(list.empty());
  try {
    (void)ext::RemoveRandom(list);
    // Reached only when nothing was thrown. The catch is written out, rather than using
    // EXPECT_THROW, so that the message can be compared.
    ADD_FAILURE() << "an empty list must fail";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Cannot remove a random item from an empty list");
  }
  std::vector<int> many{1, 2, 3, 4};
  const int taken = ext::RemoveRandom(many);
  EXPECT_EQ(many.size(), 3u);
  // The members are distinct, so a count of zero proves that the returned value is the one
  // removed.
  EXPECT_EQ(std::count(many.begin(), many.end(), taken), 0);
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end())) << "later members move down in order";
  const int picked = ext::GetRandomItemFromList(many);
  EXPECT_NE(std::find(many.begin(), many.end(), picked), many.end());
  EXPECT_EQ(ext::GetReversedListMembers(many).front(), many.back());
  EXPECT_THROW((void)ext::GetRandomItemFromList(std::vector<int>{}), std::out_of_range);
}

struct Watcher : engine::Component {
  std::vector<int>* list = nullptr;
  int resumed = 0;
  engine::Routine Watch() {
    // The list pointer must be set before this runs. The wait compares against the size recorded
    // when it began, not against the contents.
    co_await hopfill::WaitForCollectionSizeChange(*list);
    ++resumed;
  }
};

TEST_F(Helpers, TheCollectionSizeWaitEndsWhenAMemberIsAddedOrRemoved) {
  std::vector<int> list{1, 2};
  auto& w = engine().CreateObject("W").AddComponent<Watcher>();
  w.list = &list;
  w.StartRoutine(w.Watch());
  world_.Step(3);
  EXPECT_EQ(w.resumed, 0);
  list.push_back(3);
  world_.Step();
  EXPECT_EQ(w.resumed, 1);
  w.StartRoutine(w.Watch());
  // No frame passes between the start and this removal, yet the change from 3 to 2 is seen, so the
  // size must already be recorded when StartRoutine returns.
  list.pop_back();
  world_.Step();
  EXPECT_EQ(w.resumed, 2);
  w.StartRoutine(w.Watch());
  list.push_back(4);
  list.pop_back();  // back to the recorded size before the check: unnoticed
  world_.Step(2);
  EXPECT_EQ(w.resumed, 2);
}

}  // namespace
