// Switching an object off walks its subtree; a hook on the way may switch another subtree, and
// both walks must finish whole and in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/test_world.hpp"

namespace {

struct Note : engine::Component {
  std::vector<std::string>* log = nullptr;
  engine::SceneObject* alsoSwitch = nullptr;
  void OnEnable() override {
    if (!log) return;  // the first enable runs before the test hands it its log
    log->push_back("on " + Object().Name());
    if (alsoSwitch) alsoSwitch->SetActive(true);
  }
  void OnDisable() override {
    log->push_back("off " + Object().Name());
    if (alsoSwitch) alsoSwitch->SetActive(false);
  }
};

TEST(ActivationWalk, AHookThatSwitchesAnotherSubtreeLeavesBothWalksWhole) {
  testing_world::TestWorld world;
  engine::Engine& e = world.Engine();
  std::vector<std::string> log;
  auto make = [&](const char* name, engine::SceneObject* parent) -> engine::SceneObject& {
    auto& o = e.CreateObject(name, parent ? &parent->Transform() : nullptr);
    o.AddComponent<Note>().log = &log;
    return o;
  };
  auto& a = make("A", nullptr);
  auto& a1 = make("A1", &a);
  make("A1x", &a1);
  make("A2", &a);
  auto& b = make("B", nullptr);
  make("B1", &b);
  make("B2", &b);
  a1.GetComponent<Note>()->alsoSwitch = &b;
  log.clear();

  a.SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"off A", "off A1", "off B", "off B1", "off B2",
                                           "off A1x", "off A2"}));
  log.clear();
  a.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"on A", "on A1", "on B", "on B1", "on B2", "on A1x",
                                           "on A2"}));
}

}  // namespace
