/*
 * Drives the UI with simulated mouse and touch input and checks which element hears which pointer
 * event, in what order and where. A test lays out elements on the fixture's canvas, hands an input
 * change to the input source and runs a frame with it. Recorder components append what they
 * receive to one log, which is compared with a list. Further tests cover canvas scaling, a click
 * event's listeners and a handler that throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "tests/common/next_frame_input.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Vec2;

/// Writes every pointer event it gets, as "name:event@x,y".
class Recorder : public engine::Component {
 public:
  // Must be set before the first event, since Note writes through it unchecked; Record does this
  // right after adding the component.
  std::vector<std::string>* log = nullptr;
  void Note(const char* what, const engine::PointerEvent& e) {
    log->push_back(Object().Name() + ":" + what + "@" + std::to_string(static_cast<int>(e.position.x)) +
                   "," + std::to_string(static_cast<int>(e.position.y)));
  }
  void OnPointerDown(const engine::PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const engine::PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const engine::PointerEvent& e) override { Note("click", e); }
  void OnBeginDrag(const engine::PointerEvent& e) override { Note("begin", e); }
  void OnDrag(const engine::PointerEvent& e) override { Note("drag", e); }
  void OnEndDrag(const engine::PointerEvent& e) override { Note("end", e); }
};

/// A 1000 x 1000 screen with one canvas of one unit per pixel.
class UiEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    auto source = std::make_unique<testing_world::NextFrameInput>();
    // The raw pointer is taken before ownership moves to the engine; the tests go on using it to
    // plant input in the source.
    input_ = source.get();
    engine().SetInputSource(std::move(source));
    engine().Input().SetScreenSize(1000, 1000);
    canvasObject_ = &engine().CreateObject("Canvas");
    auto& canvas = canvasObject_->AddComponent<engine::Canvas>();
    canvas.scaleWithScreenSize = false;
  }
  engine::Engine& engine() { return world_.Engine(); }

  /// An element of `size` whose lower-left corner is at `min` inside `parent` (the canvas when
  /// null), anchored at the parent's lower-left corner.
  engine::SceneObject& Element(const std::string& name, Vec2 min, Vec2 size,
                               engine::SceneObject* parent = nullptr) {
    auto& o = engine().CreateObject(name, &(parent ? parent : canvasObject_)->Transform());
    auto& r = o.AddComponent<engine::RectTransform>();
    // With both anchors on one point the size delta is the plain size, and with the pivot at (0,
    // 0) the anchored position is the lower-left corner.
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetAnchoredPosition(min);
    r.SetSizeDelta(size);
    o.AddComponent<engine::Image>();
    return o;
  }
  Recorder& Record(engine::SceneObject& o) {
    auto& r = o.AddComponent<Recorder>();
    r.log = &log_;
    return r;
  }
  // One call is one frame: the pointer's move and the button's change arrive together, so no
  // hovering frame comes before a press.
  void Mouse(Vec2 at, int press) {  // press: 1 down, -1 up, 0 hold as is
    input_->next = [at, press](engine::InputState& s) {
      s.SetMousePosition(at);
      if (press > 0) s.PressMouse(0);
      if (press < 0) s.ReleaseMouse(0);
    };
    world_.Step();
  }
  void Touch(int finger, engine::TouchPhase phase, Vec2 at) {
    input_->next = [=](engine::InputState& s) { s.SetTouch({finger, phase, at, Vec2(0.0f)}); };
    world_.Step();
  }

  testing_world::TestWorld world_;
  testing_world::NextFrameInput* input_ = nullptr;
  engine::SceneObject* canvasObject_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(UiEvents, ButtonClicksOnceOnlyWhenReleasedOverIt) {
  struct Case {
    const char* name;
    Vec2 release;
    bool interactable;
    int clicks;
  };
  const Case cases[] = {
      {"released over it", {150, 150}, true, 1},
      {"released elsewhere", {600, 600}, true, 0},
      {"not interactable", {150, 150}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& o = Element(c.name, {100, 100}, {100, 100});
    auto& button = o.AddComponent<engine::Button>();
    button.SetInteractable(c.interactable);
    int clicks = 0;
    button.OnClick().AddListener([&clicks] { ++clicks; });
    Mouse({150, 150}, 1);
    Mouse({150, 150}, 0);
    Mouse(c.release, -1);
    // One more frame after the release, so a click that came late or twice would spoil the count.
    Mouse(c.release, 0);
    EXPECT_EQ(clicks, c.clicks);
    // The listener refers to this round's `clicks`, and the next case puts its button on the same
    // spot, so the old one goes first.
    engine().DestroyImmediate(o);
  }
}

TEST_F(UiEvents, LabelInsideAButtonLetsTheButtonTakeTheClick) {
  auto& buttonObject = Element("Button", {100, 100}, {200, 100});
  auto& button = buttonObject.AddComponent<engine::Button>();
  // The label covers the button in full, (100, 100) to (300, 200), so the hit test at (150, 150)
  // finds the label and the click has to climb to its parent.
  Element("Label", {0, 0}, {200, 100}, &buttonObject).AddComponent<engine::Text>().SetText("Go");
  int clicks = 0;
  button.OnClick().AddListener([&clicks] { ++clicks; });
  EXPECT_EQ(engine().Extension<engine::UiEventSystem>().HitTest({150, 150})->Name(), "Label");
  Mouse({150, 150}, 1);
  Mouse({150, 150}, -1);
  EXPECT_EQ(clicks, 1);
}

// The 4 pixels of the second frame start nothing, the 50 of the third do. Begin and the first drag
// carry that frame's position, not the place of the press. Pad, which ends at 200, still hears the
// drag at (700, 800), and gets up before end.
TEST_F(UiEvents, DragEventsComeInOrderWithPositionsAndStayWithThePressedElement) {
  Record(Element("Pad", {0, 0}, {200, 200}));
  Mouse({100, 100}, 1);
  Mouse({104, 100}, 0);  // below the threshold: no drag yet
  Mouse({150, 100}, 0);
  Mouse({700, 800}, 0);  // far outside: the drag stays with the pad
  Mouse({700, 800}, -1);
  const std::vector<std::string> want = {"Pad:down@100,100",  "Pad:begin@150,100",
                                         "Pad:drag@150,100",  "Pad:drag@700,800",
                                         "Pad:up@700,800",    "Pad:end@700,800"};
  EXPECT_EQ(log_, want);
}

TEST_F(UiEvents, TopmostElementWinsAndInactiveOnesGetNothing) {
  auto& back = Element("Back", {0, 0}, {500, 500});
  auto& front = Element("Front", {100, 100}, {100, 100});
  auto& child = Element("Child", {0, 0}, {50, 50}, &back);
  Record(back);
  Record(front);
  Record(child);
  struct Case {
    const char* name;
    Vec2 at;
    std::function<void()> arrange;
    const char* want;  // who gets the press, "" for nobody
  };
  // The cases share one layout and their changes last: Front, switched off in the third, is still
  // off in the fourth. Back and Front overlap at (120, 120), while Child spans 0 to 50.
  const Case cases[] = {
      {"later sibling over an earlier one's child", {120, 120}, [] {}, "Front"},
      {"deeper child over its parent", {20, 20}, [] {}, "Child"},
      {"inactive sibling lets the one below have it", {120, 120},
       [&] { front.SetActive(false); }, "Back"},
      {"inactive parent hides its child too", {20, 20}, [&] { back.SetActive(false); }, ""},
      {"disabled canvas hides everything", {300, 300},
       [&] { canvasObject_->GetComponent<engine::Canvas>()->SetEnabled(false); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    log_.clear();
    Mouse(c.at, 1);
    Mouse(c.at, -1);
    const std::string want = c.want;
    if (want.empty()) {
      // The message is built only when the check fails, so front() is not reached on an empty log.
      EXPECT_TRUE(log_.empty()) << log_.front();
    } else {
      ASSERT_FALSE(log_.empty());
      EXPECT_EQ(log_.front().substr(0, log_.front().find(':')), want);
    }
  }
}

// The 30 pixels moved make this a drag, so no click follows although the finger lifts inside Pad,
// which reaches to 200.
TEST_F(UiEvents, TouchesPressDragAndReleaseLikeTheMouse) {
  Record(Element("Pad", {0, 0}, {200, 200}));
  Touch(0, engine::TouchPhase::Began, {50, 50});
  Touch(0, engine::TouchPhase::Moved, {80, 50});
  Touch(0, engine::TouchPhase::Ended, {80, 50});
  world_.Step();
  const std::vector<std::string> want = {"Pad:down@50,50", "Pad:begin@80,50", "Pad:drag@80,50",
                                         "Pad:up@80,50", "Pad:end@80,50"};
  EXPECT_EQ(log_, want);
}

TEST_F(UiEvents, CanvasScalesItsElementsToTheScreen) {
  auto& canvas = *canvasObject_->GetComponent<engine::Canvas>();
  canvas.scaleWithScreenSize = true;
  canvas.referenceResolution = {500, 500};
  // A 1000-pixel screen over a 500-unit reference gives a scale of 2: the box's left edge lands at
  // 100 * 2 = 200, its top at (100 + 100) * 2 = 400. The way back divides, so (600, 300) becomes
  // (300, 150).
  canvas.matchWidthOrHeight = 0;
  auto& o = Element("Box", {100, 100}, {100, 100});
  const engine::UiRect r = engine::ScreenRectOf(*o.GetComponent<engine::RectTransform>(),
                                                engine().Input());
  EXPECT_FLOAT_EQ(r.min.x, 200);
  EXPECT_FLOAT_EQ(r.max.y, 400);
  engine::SetScreenPosition(*o.GetComponent<engine::RectTransform>(), {600, 300}, engine().Input());
  EXPECT_EQ(o.GetComponent<engine::RectTransform>()->AnchoredPosition(), Vec2(300, 150));
}

// Persistent listeners run before those added by code, so 1 precedes 2 although it was added
// later. RemoveAllListeners drops the listener that pushes 2 and keeps the persistent one, hence
// {1, 2, 1} and a count of 1.
TEST(ClickEvent, CodeListenersGoAuthoredOnesStayAndDestroyedTargetsAreSkipped) {
  testing_world::TestWorld world;
  struct Counter : engine::Component {
    int hits = 0;
    void Hit() { ++hits; }
  };
  auto& a = world.Engine().CreateObject("A").AddComponent<Counter>();
  auto& gone = world.Engine().CreateObject("Gone");
  auto& b = gone.AddComponent<Counter>();
  std::vector<int> order;
  engine::ClickEvent click;
  click.AddListener([&order] { order.push_back(2); });
  click.AddPersistentListener([&order] { order.push_back(1); });
  click.AddListener(a, &Counter::Hit);
  click.AddListener(b, &Counter::Hit);
  // Listeners bound to a component are passed over once its object is gone; `b` must not be read
  // from here on.
  world.Engine().DestroyImmediate(gone);
  click.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(a.hits, 1);
  click.RemoveListener(a, &Counter::Hit);
  click.RemoveAllListeners();
  click.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(click.ListenerCount(), 1);
}

}  // namespace

namespace {

class ThrowsOnPress : public engine::Component {
 public:
  void OnPointerDown(const engine::PointerEvent&) override { throw std::runtime_error("broken"); }
};

// The thrower sits on the recorder's own object and is added first. One press gives one failure,
// and the release still completes a click.
TEST_F(UiEvents, AHandlerThatThrowsIsLoggedAndTheOthersStillHearThePress) {
  auto& o = Element("Panel", {100, 100}, {100, 100});
  o.AddComponent<ThrowsOnPress>();
  Record(o);
  Mouse({150, 150}, 1);
  Mouse({150, 150}, -1);
  EXPECT_EQ(engine().HookFailures(), 1);
  EXPECT_EQ(world_.CountLog("OnPointerDown of ThrowsOnPress on \"Canvas/Panel\" failed: broken"), 1)
      << "the failure names the hook, the component and the object";
  EXPECT_EQ(log_, (std::vector<std::string>{"Panel:down@150,150", "Panel:up@150,150",
                                            "Panel:click@150,150"}));
}

}  // namespace
