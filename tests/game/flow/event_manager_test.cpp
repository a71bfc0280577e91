/*
 * Checks the subscriber lists of the five hub events, then the manager that holds its object at
 * the world origin. Each list case is run against each event: it subscribes recorders, raises the
 * other four events to show they are separate, then raises its own event twice and compares the
 * logs. The events are shared by the whole process, so each round must empty the list it used
 * before its recorders go out of scope.
 */
#include "game/flow/event_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/transform.hpp"
#include "game/flow/placeholder_managers.hpp"
#include "tests/common/test_world.hpp"
#include "tests/game/flow/flow_fixture.hpp"

namespace {

using hopfill::EventManager;
using hopfill::HubEvent;

// Logs its name plus a suffix for each call, so "xA" is method A on x. The pointers are borrowed,
// and event and peer are used only by the handlers that edit the list during a raise.
struct Rec {
  std::string name;
  std::vector<std::string>* log = nullptr;
  HubEvent* event = nullptr;
  Rec* peer = nullptr;

  void A() { log->push_back(name + "A"); }
  void B() { log->push_back(name + "B"); }
  // Subscribes B during a raise: it must not run in that raise.
  void AddB() {
    log->push_back(name + "+B");
    event->Subscribe(this, &Rec::B);
  }
  // Unsubscribes its peer's A during a raise: the peer still runs in that raise.
  void DropPeer() {
    log->push_back(name + "-peer");
    event->Unsubscribe(peer, &Rec::A);
  }
};

// Two raises are recorded because an edit made during the first shows its effect only in the
// second.
struct HubCase {
  const char* name;
  // Subscribes what the case needs; the first raise's and the second raise's calls are checked.
  std::function<void(HubEvent&, Rec& x, Rec& y)> setUp;
  std::vector<std::string> firstRaise;
  std::vector<std::string> secondRaise;
};

// Pairs an event with the function that raises it, so one loop can cover all five.
struct NamedEvent {
  const char* name;
  HubEvent* event;
  void (*raise)();
};

TEST(EventManager, ListSemanticsHoldForEveryEvent) {
  const HubCase cases[] = {
      {"no subscriber: nothing", [](HubEvent&, Rec&, Rec&) {}, {}, {}},
      {"subscribe appends; a pair subscribed twice runs twice",
       [](HubEvent& e, Rec& x, Rec& y) {
         e.Subscribe(&x, &Rec::A);
         e.Subscribe(&y, &Rec::A);
         e.Subscribe(&x, &Rec::A);
       },
       {"xA", "yA", "xA"},
       {"xA", "yA", "xA"}},
      {"unsubscribe removes the last equal entry",
       [](HubEvent& e, Rec& x, Rec& y) {
         e.Subscribe(&x, &Rec::A);
         e.Subscribe(&y, &Rec::A);
         e.Subscribe(&x, &Rec::A);
         // The list x, y, x loses its last entry and leaves x, y. Removing the first match would
         // leave y, x, which the expected order rules out.
         e.Unsubscribe(&x, &Rec::A);
       },
       {"xA", "yA"},
       {"xA", "yA"}},
      {"an entry is the pair: another method or object is not removed",
       [](HubEvent& e, Rec& x, Rec& y) {
         e.Subscribe(&x, &Rec::A);
         e.Subscribe(&x, &Rec::B);
         e.Unsubscribe(&x, &Rec::B);
         e.Unsubscribe(&y, &Rec::A);  // never subscribed: nothing
       },
       {"xA"},
       {"xA"}},
      {"a subscription made during a raise counts from the next one",
       [](HubEvent& e, Rec& x, Rec&) { e.Subscribe(&x, &Rec::AddB); },
       {"x+B"},
       {"x+B", "xB"}},
      {"an unsubscription made during a raise counts from the next one",
       [](HubEvent& e, Rec& x, Rec& y) {
         // x must subscribe before y: its handler then runs first and removes y's entry while y is
         // still waiting its turn.
         e.Subscribe(&x, &Rec::DropPeer);
         e.Subscribe(&y, &Rec::A);
       },
       {"x-peer", "yA"},
       {"x-peer"}},
  };
  const NamedEvent events[] = {
      {"OnSceneStart", &EventManager::OnSceneStart, &EventManager::SceneStartEvent},
      {"OnGameStart", &EventManager::OnGameStart, &EventManager::GameStartEvent},
      {"OnWin", &EventManager::OnWin, &EventManager::WinEvent},
      {"OnLose", &EventManager::OnLose, &EventManager::LoseEvent},
      {"OnSceneEnd", &EventManager::OnSceneEnd, &EventManager::SceneEndEvent},
  };
  for (const NamedEvent& ev : events) {
    for (const HubCase& c : cases) {
      SCOPED_TRACE(std::string(ev.name) + ": " + c.name);
      std::vector<std::string> log;
      Rec x{"x", &log, ev.event, nullptr};
      Rec y{"y", &log, ev.event, nullptr};
      x.peer = &y;
      c.setUp(*ev.event, x, y);
      // The other events hear nothing of this one.
      for (const NamedEvent& o : events) {
        // Raised before the event under test, while the log is still empty, so any entry must come
        // from a mix-up between events.
        if (o.event != ev.event) o.raise();
      }
      EXPECT_TRUE(log.empty());
      ev.raise();
      EXPECT_EQ(log, c.firstRaise);
      log.clear();
      // In the AddB case this raise runs the B added by the first and adds another, which is not
      // heard here. The log is therefore one "x+B" and one "xB".
      ev.raise();
      EXPECT_EQ(log, c.secondRaise);
      for (void (Rec::*m)() : {&Rec::A, &Rec::B, &Rec::AddB, &Rec::DropPeer}) {
        // Unsubscribe takes out one entry per call, and a pair can be listed twice: x's A by the
        // duplicate case, x's B by two raises of AddB. Three passes cover that, and a call with
        // nothing to remove does no harm.
        for (int i = 0; i < 3; ++i) {
          ev.event->Unsubscribe(&x, m);
          ev.event->Unsubscribe(&y, m);
        }
      }
      EXPECT_EQ(ev.event->SubscriberCount(), 0u);
    }
  }
}

TEST(StoreManager, PinsItsObjectToTheOriginEveryFrameAndKeepsTheScale) {
  testing_world::TestWorld w;
  engine::SceneObject& parent = w.Engine().CreateObject("Shop");
  // The parent stands away from the origin so that world and local position differ: to reach world
  // 0 the child needs local -5 on x.
  parent.Transform().SetPosition(engine::Vec3(5, 0, 0));
  engine::SceneObject& o = w.Engine().CreateObject("Store", &parent.Transform());
  o.AddComponent<hopfill::StoreManager>();
  o.Transform().SetLocalPosition(engine::Vec3(1, 2, 3));
  o.Transform().SetLocalEulerAngles(engine::Vec3(0, 45, 0));
  o.Transform().SetLocalScale(engine::Vec3(2));
  w.Step();
  EXPECT_EQ(o.Transform().Position(), engine::Vec3(0));
  EXPECT_EQ(o.Transform().LocalPosition(), engine::Vec3(-5, 0, 0)) << "world origin, not local";
  // A w of 1 means no rotation, so the 45 degree turn set above is gone as well.
  EXPECT_FLOAT_EQ(o.Transform().LocalRotation().w, 1.0f);
  // Moved again after the first frame, to show that the pinning repeats while a new scale is left
  // alone.
  o.Transform().SetLocalScale(engine::Vec3(3));
  o.Transform().SetPosition(engine::Vec3(9, 9, 9));
  w.Step();
  EXPECT_EQ(o.Transform().Position(), engine::Vec3(0));
  EXPECT_EQ(o.Transform().LocalScale(), engine::Vec3(3));
}

}  // namespace
