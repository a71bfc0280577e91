#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/input_translator.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::InputState;
using engine::Key;
using engine::TouchPhase;
using engine::Vec2;
using engine::render::InputTranslator;

SDL_Event KeyEvent(Uint32 type, SDL_Keycode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event MouseMotion(int x, int y, int xrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  return e;
}

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// Frames of made-up events, applied as the window does: new frame, deferred ends, then events.
class Frames {
 public:
  Frames(int w = 200, int h = 100, int drawW = 200, int drawH = 100) {
    translator.SetSizes(w, h, drawW, drawH);
  }
  void Frame(const std::vector<SDL_Event>& events) {
    state.BeginFrame();
    translator.StartFrame(state);
    for (const SDL_Event& e : events) translator.Apply(e, state);
    state.ResolvePrimaryTouch();  // as the engine's frame does after its source
  }
  const engine::Touch* TouchById(int id) const {
    for (const auto& t : state.Touches()) {
      if (t.fingerId == id) return &t;
    }
    return nullptr;
  }
  InputTranslator translator;
  InputState state;
};

TEST(KeyFromSdl, MapsTheKeysTheGameUses) {
  struct Case {
    SDL_Keycode code;
    std::optional<Key> key;
  } cases[] = {
      {SDLK_w, Key::W},       {SDLK_a, Key::A},          {SDLK_s, Key::S},
      {SDLK_d, Key::D},       {SDLK_l, Key::L},          {SDLK_z, Key::Z},
      {SDLK_0, Key::Alpha0},  {SDLK_9, Key::Alpha9},     {SDLK_F1, Key::F1},
      {SDLK_F12, Key::F12},   {SDLK_SPACE, Key::Space},  {SDLK_RETURN, Key::Return},
      {SDLK_KP_ENTER, Key::Return}, {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape},
      {SDLK_UP, Key::UpArrow}, {SDLK_DOWN, Key::DownArrow}, {SDLK_LEFT, Key::LeftArrow},
      {SDLK_RIGHT, Key::RightArrow}, {SDLK_LSHIFT, Key::LeftShift},
      {SDLK_RCTRL, Key::RightControl}, {SDLK_TAB, Key::Tab}, {SDLK_BACKSPACE, Key::Backspace},
      {SDLK_F13, std::nullopt}, {SDLK_CAPSLOCK, std::nullopt}, {SDLK_UNKNOWN, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::render::KeyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
  }
}

TEST(InputTranslator, KeysGoDownStayHeldAndComeUp) {
  Frames f;
  f.Frame({KeyEvent(SDL_KEYDOWN, SDLK_w)});
  EXPECT_TRUE(f.state.GetKeyDown(Key::W));
  EXPECT_TRUE(f.state.GetKey(Key::W));
  // The system's key repeat must not look like new presses.
  f.Frame({KeyEvent(SDL_KEYDOWN, SDLK_w, true)});
  EXPECT_FALSE(f.state.GetKeyDown(Key::W));
  EXPECT_TRUE(f.state.GetKey(Key::W));
  f.Frame({KeyEvent(SDL_KEYUP, SDLK_w)});
  EXPECT_TRUE(f.state.GetKeyUp(Key::W));
  EXPECT_FALSE(f.state.GetKey(Key::W));
  // Down and up within one frame: the press is still seen.
  f.Frame({KeyEvent(SDL_KEYDOWN, SDLK_d), KeyEvent(SDL_KEYUP, SDLK_d)});
  EXPECT_TRUE(f.state.GetKeyDown(Key::D));
  EXPECT_TRUE(f.state.GetKeyUp(Key::D));
  EXPECT_FALSE(f.state.GetKey(Key::D));
}

TEST(InputTranslator, MouseCountsPixelsFromTheBottomLeft) {
  struct Case {
    const char* what;
    int windowW, windowH, drawW, drawH;
    int x, y;  // SDL's, in points from the top-left
    Vec2 expected;
  } cases[] = {
      {"top-left corner", 200, 100, 200, 100, 0, 0, {0, 100}},
      {"bottom-right", 200, 100, 200, 100, 200, 100, {200, 0}},
      {"middle", 200, 100, 200, 100, 50, 25, {50, 75}},
      {"high-DPI: points become pixels", 200, 100, 400, 200, 50, 25, {100, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f(c.windowW, c.windowH, c.drawW, c.drawH);
    f.Frame({MouseMotion(c.x, c.y, 0)});
    EXPECT_EQ(f.state.MousePosition(), c.expected);
    EXPECT_EQ(f.state.ScreenWidth(), c.drawW);
    EXPECT_EQ(f.state.ScreenHeight(), c.drawH);
  }
}

TEST(InputTranslator, MouseButtonsAndTheMouseXAxis) {
  Frames f;
  f.translator.SetMouseXPerPixel(0.1f);
  f.Frame({MouseMotion(10, 10, 5), MouseMotion(25, 10, 15),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 20)});
  EXPECT_FLOAT_EQ(f.state.GetAxis("Mouse X"), 2.0f);  // 20 pixels to the right
  EXPECT_TRUE(f.state.GetMouseButtonDown(0));
  EXPECT_EQ(f.state.MousePosition(), Vec2(30, 80));
  f.Frame({MouseMotion(20, 10, -10)});
  EXPECT_FLOAT_EQ(f.state.GetAxis("Mouse X"), -1.0f);
  EXPECT_TRUE(f.state.GetMouseButton(0));
  EXPECT_FALSE(f.state.GetMouseButtonDown(0));
  f.Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0),
           MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0)});
  EXPECT_EQ(f.state.GetAxis("Mouse X"), 0.0f);  // no movement this frame
  EXPECT_TRUE(f.state.GetMouseButtonDown(1));
  EXPECT_TRUE(f.state.GetMouseButtonDown(2));
  EXPECT_TRUE(f.state.GetMouseButtonUp(0));
  EXPECT_FALSE(f.state.GetMouseButton(0));
}

TEST(InputTranslator, TouchesPassThroughTheirPhases) {
  Frames f(200, 100, 200, 100);
  f.Frame({Finger(SDL_FINGERDOWN, 7001, 0.25f, 0.5f)});
  ASSERT_EQ(f.state.TouchCount(), 1);
  EXPECT_EQ(f.state.GetTouch(0).fingerId, 0);  // small ids, not SDL's
  EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(f.state.GetTouch(0).position, Vec2(50, 50));

  f.Frame({Finger(SDL_FINGERMOTION, 7001, 0.3f, 0.4f), Finger(SDL_FINGERMOTION, 7001, 0.35f, 0.3f)});
  ASSERT_EQ(f.state.TouchCount(), 1);
  EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(f.state.GetTouch(0).position, Vec2(70, 70));
  EXPECT_NEAR(f.state.GetTouch(0).deltaPosition.x, 20, 1e-4);  // both moves of the frame
  EXPECT_NEAR(f.state.GetTouch(0).deltaPosition.y, 20, 1e-4);

  f.Frame({});
  EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(f.state.GetTouch(0).deltaPosition, Vec2(0, 0));

  // The first finger lifts as a second goes down: the second takes the next id, so the first's
  // end is not overwritten.
  f.Frame({Finger(SDL_FINGERUP, 7001, 0.35f, 0.3f), Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f)});
  ASSERT_EQ(f.state.TouchCount(), 2);
  EXPECT_EQ(f.TouchById(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(f.TouchById(1)->phase, TouchPhase::Began);
  f.Frame({});
  ASSERT_EQ(f.state.TouchCount(), 1);
  EXPECT_EQ(f.state.GetTouch(0).fingerId, 1);
  // The lowest free id is used again.
  f.Frame({Finger(SDL_FINGERDOWN, 10, 0.1f, 0.1f)});
  EXPECT_EQ(f.TouchById(0)->phase, TouchPhase::Began);
  EXPECT_EQ(f.translator.FingersDown(), 2);
}

TEST(InputTranslator, AQuickTapIsSeenBeganThenEnded) {
  Frames f;
  f.Frame({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 1, 0.6f, 0.5f),
           Finger(SDL_FINGERUP, 1, 0.6f, 0.5f)});
  ASSERT_EQ(f.state.TouchCount(), 1);
  EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(f.state.GetTouch(0).position, Vec2(100, 50)) << "where it landed";
  // While its end waits, a new finger must not take its id.
  f.Frame({Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f)});
  ASSERT_EQ(f.state.TouchCount(), 2);
  EXPECT_EQ(f.TouchById(0)->phase, TouchPhase::Ended);
  EXPECT_NEAR(f.TouchById(0)->position.x, 120, 1e-3);
  EXPECT_NEAR(f.TouchById(0)->deltaPosition.x, 20, 1e-3) << "the travel of the first frame";
  EXPECT_EQ(f.TouchById(1)->phase, TouchPhase::Began);
  f.Frame({});
  ASSERT_EQ(f.state.TouchCount(), 1);
  EXPECT_EQ(f.state.GetTouch(0).fingerId, 1);
}

// A finger's travel in the frame it lands is not lost: it is Began where it landed and moves in
// the next frame, whatever else that frame brings.
TEST(InputTranslator, TheTravelOfAFingersFirstFrameComesInTheNext) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> next;  // the second frame's events
    TouchPhase phase;
    float x, dx;  // the touch after the second frame, x in pixels of a 200-wide screen
  } cases[] = {
      {"nothing more", {}, TouchPhase::Moved, 80, 40},
      {"moving on", {Finger(SDL_FINGERMOTION, 5, 0.5f, 0.5f)}, TouchPhase::Moved, 100, 60},
      {"lifting", {Finger(SDL_FINGERUP, 5, 0.45f, 0.5f)}, TouchPhase::Ended, 90, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f;
    f.Frame({Finger(SDL_FINGERDOWN, 5, 0.2f, 0.5f), Finger(SDL_FINGERMOTION, 5, 0.3f, 0.5f),
             Finger(SDL_FINGERMOTION, 5, 0.4f, 0.5f)});
    ASSERT_EQ(f.state.TouchCount(), 1);
    EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(f.state.GetTouch(0).position.x, 40, 1e-3);
    EXPECT_EQ(f.state.MousePosition().x, f.state.GetTouch(0).position.x) << "pressed there too";
    f.Frame(c.next);
    ASSERT_EQ(f.state.TouchCount(), 1);
    EXPECT_EQ(f.state.GetTouch(0).phase, c.phase);
    EXPECT_NEAR(f.state.GetTouch(0).position.x, c.x, 1e-3);
    EXPECT_NEAR(f.state.GetTouch(0).deltaPosition.x, c.dx, 1e-3);
    EXPECT_NEAR(f.state.MousePosition().x, c.x, 1e-3);
  }
}

// SDL sends a made-up mouse press for a finger as well; the finger alone presses the button.
TEST(InputTranslator, AFingerIsTheMouseOnceNotTwice) {
  Frames f;
  SDL_Event synthDown = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 180, 90);
  synthDown.button.which = SDL_TOUCH_MOUSEID;
  SDL_Event synthUp = MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 180, 90);
  synthUp.button.which = SDL_TOUCH_MOUSEID;
  SDL_Event synthMove = MouseMotion(0, 0, 40);
  synthMove.motion.which = SDL_TOUCH_MOUSEID;
  f.Frame({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), synthDown, synthMove});
  EXPECT_TRUE(f.state.GetMouseButtonDown(0));
  EXPECT_EQ(f.state.MousePosition(), Vec2(50, 75));  // the finger's place, not the copy's
  EXPECT_EQ(f.state.GetAxis("Mouse X"), 0.0f);
  f.Frame({Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f)});
  EXPECT_TRUE(f.state.GetMouseButton(0));
  EXPECT_EQ(f.state.MousePosition(), Vec2(100, 50));
  f.Frame({Finger(SDL_FINGERUP, 7, 0.5f, 0.5f), synthUp});
  EXPECT_TRUE(f.state.GetMouseButtonUp(0));
  EXPECT_FALSE(f.state.GetMouseButton(0));
  // A quick tap within one frame still presses in that frame and lets go in the next.
  f.Frame({Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), Finger(SDL_FINGERUP, 8, 0.1f, 0.1f)});
  EXPECT_TRUE(f.state.GetMouseButtonDown(0));
  f.Frame({});
  EXPECT_TRUE(f.state.GetMouseButtonUp(0));
}

TEST(InputTranslator, LosingFocusCancelsTouchesAndReleasesEverything) {
  Frames f;
  f.Frame({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), KeyEvent(SDL_KEYDOWN, SDLK_a),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1)});
  f.Frame({FocusLost()});
  ASSERT_EQ(f.state.TouchCount(), 1);
  EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(f.state.GetKeyUp(Key::A));
  EXPECT_FALSE(f.state.GetKey(Key::A));
  EXPECT_TRUE(f.state.GetMouseButtonUp(0));
  EXPECT_FALSE(f.state.GetMouseButton(0));
  f.Frame({Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)});  // the lift after the cancel is no new touch
  EXPECT_EQ(f.state.TouchCount(), 0);
  EXPECT_EQ(f.translator.FingersDown(), 0);
}

// Through the engine's frame: events pushed to SDL reach the frame's input through LiveInput,
// and a press made before Step is not wiped by the frame's start.
TEST(LiveInput, FeedsTheEnginesFrame) {
  HOPFILL_OPEN_TEST_WINDOW(window, 64, 48);
  engine::Engine e;
  e.SetInputSource(std::make_unique<engine::render::LiveInput>(*window));
  bool sawDown = false;
  e.AddFrameCallback(engine::FramePhase::Tweens, [&] { sawDown = e.Input().GetKeyDown(Key::W); });
  SDL_Event down = KeyEvent(SDL_KEYDOWN, SDLK_w);
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  e.Step(1.0 / 60);
  EXPECT_TRUE(sawDown);
  EXPECT_EQ(e.Input().ScreenWidth(), window->Width());
  e.Step(1.0 / 60);
  EXPECT_FALSE(sawDown);
  EXPECT_TRUE(e.Input().GetKey(Key::W));
  EXPECT_FALSE(e.QuitRequested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  e.Step(1.0 / 60);
  EXPECT_TRUE(window->CloseRequested());
  EXPECT_TRUE(e.QuitRequested());
}

}  // namespace
