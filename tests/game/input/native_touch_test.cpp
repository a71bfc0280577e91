// Fingers and the mouse as the window delivers them: SDL events, a frame's worth at a time,
// through the window's input translator into the engine's frame, and from there to the sliding
// player, the UI's pointer events and the joystick. Each case is a hand that is quick for the
// frame rate: travel, lifts and presses that share one frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/input_translator.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/input/joystick_movement.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace native_touch {

using engine::Vec2;

// A 400 x 800 phone screen; a swipe is 0.06 of 400 = 24 pixels.
constexpr float kWidth = 400, kHeight = 800;

// Positions are screen pixels from the bottom-left, as the game reads them.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x / kWidth;
  e.tfinger.y = 1.0f - y / kHeight;
  return e;
}
SDL_Event Down(SDL_FingerID id, float x, float y) { return Finger(SDL_FINGERDOWN, id, x, y); }
SDL_Event Move(SDL_FingerID id, float x, float y) { return Finger(SDL_FINGERMOTION, id, x, y); }
SDL_Event Up(SDL_FingerID id, float x, float y) { return Finger(SDL_FINGERUP, id, x, y); }
SDL_Event MouseButton(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<int>(x);
  e.button.y = static_cast<int>(kHeight - y);
  return e;
}
SDL_Event MouseDown(float x, float y) { return MouseButton(SDL_MOUSEBUTTONDOWN, x, y); }
SDL_Event MouseUp(float x, float y) { return MouseButton(SDL_MOUSEBUTTONUP, x, y); }
SDL_Event MouseMove(float x, float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(x);
  e.motion.y = static_cast<int>(kHeight - y);
  return e;
}

using Frames = std::vector<std::vector<SDL_Event>>;

// The window's input path without the window: each frame takes the next list of events.
class SdlEventFrames : public engine::InputSource {
 public:
  explicit SdlEventFrames(Frames frames) : frames_(frames.begin(), frames.end()) {
    translator_.SetSizes(static_cast<int>(kWidth), static_cast<int>(kHeight),
                         static_cast<int>(kWidth), static_cast<int>(kHeight));
  }
  bool Poll(std::int64_t, engine::InputState& state) override {
    translator_.StartFrame(state);
    if (frames_.empty()) return true;
    for (const SDL_Event& e : frames_.front()) translator_.Apply(e, state);
    frames_.pop_front();
    return true;
  }

 private:
  engine::render::InputTranslator translator_;
  std::deque<std::vector<SDL_Event>> frames_;
};

struct SwipeCase {
  const char* what;
  Frames frames;
  std::pair<int, int> end;  // where the ball rests
};

// An open 9 x 9 board with the ball in its middle, at (4, 4).
TEST(NativeTouch, EveryQuickSwipeSlidesTheBall) {
  const SwipeCase cases[] = {
      {"a tap slides nothing", {{Down(1, 200, 400), Up(1, 200, 400)}}, {4, 4}},
      {"a wobble short of a swipe slides nothing",
       {{Down(1, 200, 400), Move(1, 210, 400)}, {Up(1, 212, 400)}}, {4, 4}},
      {"a flick within one frame", {{Down(1, 200, 400), Move(1, 260, 400), Up(1, 260, 400)}},
       {8, 4}},
      {"a flick whose travel is mostly in its first frame",
       {{Down(1, 200, 400), Move(1, 240, 400)}, {Up(1, 244, 400)}}, {8, 4}},
      {"a second flick that lands as the first lifts",
       {{Down(1, 200, 400), Move(1, 240, 400)},
        {Up(1, 244, 400), Down(2, 200, 300)},
        {Move(2, 200, 340)},
        {Up(2, 200, 340)}},
       {5, 8}},
      {"a mouse flick whose travel is in the frame of its press",
       {{MouseDown(200, 400), MouseMove(260, 400)}, {MouseUp(260, 400)}}, {8, 4}},
      {"a second finger that lands while the first is down does not steer",
       {{Down(1, 200, 400)}, {Down(2, 100, 100)}, {Move(2, 100, 300)}, {Up(1, 200, 400)},
        {Up(2, 100, 300)}},
       {4, 4}},
  };
  for (const SwipeCase& c : cases) {
    SCOPED_TRACE(c.what);
    board_test::BoardWorld w;
    w.Build({".........", ".........", ".........", ".........", "....R....", ".........",
             ".........", ".........", "........."});
    w.Engine().SetInputSource(std::make_unique<SdlEventFrames>(c.frames));
    w.Step(static_cast<int>(c.frames.size()) + 10);
    const hopfill::PlayerController* p = w.Player();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->xPosition, c.end.first);
    EXPECT_EQ(p->yPosition, c.end.second);
  }
}


/// Writes the pointer presses, releases and clicks it gets, as "down 1 @x,y" (the pointer's id).
class PressLog : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  void Note(const char* what, const engine::PointerEvent& e) {
    log->push_back(std::string(what) + " " + std::to_string(e.pointerId) + " @" +
                   std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y)));
  }
  void OnPointerDown(const engine::PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const engine::PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const engine::PointerEvent& e) override { Note("click", e); }
};

// A canvas of one unit per pixel over the whole screen; an element anchored at its lower-left
// corner.
class UiScreen {
 public:
  explicit UiScreen(testing_world::TestWorld& world) : world_(world) {
    canvas_ = &world.Engine().CreateObject("Canvas");
    canvas_->AddComponent<engine::Canvas>().scaleWithScreenSize = false;
  }
  engine::SceneObject& Element(const char* name, Vec2 centre, Vec2 size,
                               engine::SceneObject* parent = nullptr) {
    auto& o = world_.Engine().CreateObject(name, &(parent ? parent : canvas_)->Transform());
    auto& r = o.AddComponent<engine::RectTransform>();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetAnchoredPosition(centre);
    r.SetSizeDelta(size);
    o.AddComponent<engine::Image>();
    return o;
  }

 private:
  testing_world::TestWorld& world_;
  engine::SceneObject* canvas_ = nullptr;
};

struct PressCase {
  const char* what;
  Frames frames;
  std::vector<std::string> log;
};

// A pad over the lower half of the screen. The mouse is pointer -1, fingers count from 0.
TEST(NativeTouch, AReleaseAndAPressInOneFrameReachTheInterfaceAsBoth) {
  const PressCase cases[] = {
      {"the mouse comes up and goes down again",
       {{MouseDown(100, 100)}, {MouseUp(100, 100), MouseDown(120, 100)}, {MouseUp(120, 100)}},
       {"down -1 @100,100", "up -1 @120,100", "click -1 @120,100", "down -1 @120,100",
        "up -1 @120,100", "click -1 @120,100"}},
      {"a finger lifts as the next lands",
       {{Down(1, 100, 100)}, {Up(1, 100, 100), Down(2, 300, 100)}, {Up(2, 300, 100)}},
       {"down 0 @100,100", "up 0 @100,100", "click 0 @100,100", "down 1 @300,100",
        "up 1 @300,100", "click 1 @300,100"}},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_world::TestWorld w;
    UiScreen screen(w);
    std::vector<std::string> log;
    screen.Element("Pad", {200, 200}, {400, 400}).AddComponent<PressLog>().log = &log;
    w.Engine().SetInputSource(std::make_unique<SdlEventFrames>(c.frames));
    w.Step(static_cast<int>(c.frames.size()) + 2);
    EXPECT_EQ(log, c.log);
  }
}

struct JoystickCase {
  const char* what;
  Frames frames;
  Vec2 centre;     // where the ring stands after the frames
  Vec2 direction;  // the joystick's vector then
};

// The joystick's pad is the lower half of the screen; its ring (200 across, a radius of 100)
// rests at (200, 200).
TEST(NativeTouch, TheJoystickFollowsThePressThatIsTheMouse) {
  const JoystickCase cases[] = {
      {"a quick re-press of the mouse re-centres it",
       {{MouseDown(100, 100)}, {MouseMove(150, 100)}, {MouseUp(150, 100), MouseDown(300, 100)},
        {MouseMove(250, 100)}},
       {300, 100}, {-1, 0}},
      {"a re-press whose drag is in the same frame is centred where it was pressed",
       {{MouseDown(100, 100)}, {MouseMove(150, 100)},
        {MouseUp(150, 100), MouseMove(300, 100), MouseDown(300, 100), MouseMove(300, 50)}, {}},
       {300, 100}, {0, -1}},
      {"a second finger neither re-centres nor steers it",
       {{Down(1, 100, 100)}, {Move(1, 150, 100)}, {Down(2, 300, 150)}, {Move(2, 300, 300)},
        {Up(2, 300, 300)}},
       {100, 100}, {1, 0}},
      {"a finger that lands as the first lifts takes it over",
       {{Down(1, 100, 100)}, {Move(1, 150, 100)}, {Up(1, 150, 100), Down(2, 300, 100)},
        {Move(2, 300, 150)}},
       {300, 100}, {0, 1}},
  };
  for (const JoystickCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_world::TestWorld w;
    hopfill::JoystickMovement::Instance = nullptr;
    UiScreen screen(w);
    auto& pad = screen.Element("Pad", {200, 200}, {400, 400});
    auto& ring = screen.Element("Ring", {200, 200}, {200, 200}, &pad);
    auto& knob = screen.Element("Knob", {200, 200}, {80, 80}, &pad);
    auto& stick = pad.AddComponent<hopfill::JoystickMovement>();
    stick.innerJoystick = knob;
    stick.outerJoystick = ring;
    w.Engine().Input().SetScreenSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    w.Step();
    w.Engine().SetInputSource(std::make_unique<SdlEventFrames>(c.frames));
    w.Step(static_cast<int>(c.frames.size()));
    EXPECT_EQ(engine::ScreenPosition(*ring.GetComponent<engine::RectTransform>(), w.Engine().Input()),
              c.centre);
    EXPECT_NEAR(stick.joystickVector.x, c.direction.x, 1e-5f);
    EXPECT_NEAR(stick.joystickVector.y, c.direction.y, 1e-5f);
  }
}

}  // namespace native_touch
