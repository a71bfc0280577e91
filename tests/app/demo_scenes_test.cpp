// The demo scenes of the template's input, pooling and event-asset pieces, each played headless
// by its own input script from data/demos, as a player would play it, to the state its pieces
// promise.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/scenario.hpp"
#include "tests/common/test_world.hpp"

namespace {

using nlohmann::json;

class DemoScenes : public scenario::Scenario {
 protected:
  /// Plays data/demos/NAME.json with data/demos/NAME_input.json to the script's end; the dump.
  json Play(const std::string& name) {
    const std::string data = testing_world::SourceDir() + "/data";
    const scenario::RunResult r =
        Run({"--headless", "--data", data, "--scene", "demos/" + name + ".json", "--no-watch",
             "--input", data + "/demos/" + name + "_input.json", "--dump", tmp + "/dump.json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    json dump = json::parse(scenario::ReadAll(tmp + "/dump.json"));
    for (const json& line : dump["log"]) {
      EXPECT_EQ(line["level"], "info") << name << ": " << line["text"];
    }
    return dump;
  }
  static const json& Object(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"]) {
      if (o["path"] == path) return o;
    }
    ADD_FAILURE() << "no object " << path;
    static const json none = json::object();
    return none;
  }
  static json Fields(const json& object, const std::string& type) {
    for (const json& c : object["components"]) {
      if (c["type"] == type) return c["fields"];
    }
    ADD_FAILURE() << "no component " << type << " on " << object["path"];
    return json::object();
  }
  static float X(const json& object) { return object["position"][0].get<float>(); }
};

TEST_F(DemoScenes, SwipeLanesTwoRightsOneIgnoredAtTheLimitThenALeft) {
  const json d = Play("swipe_lanes");
  EXPECT_EQ(Fields(Object(d, "Input"), "InputManagerExample")["swipeCount"], 1);
  EXPECT_EQ(Fields(Object(d, "Input"), "InputManagerExample")["isMoving"], false);
  // Three moves of 3 units, each ending up to a frame's motion (0.25) short: 2.75 from the start.
  const json& runner = Object(d, "Runner");
  EXPECT_NEAR(X(runner), 2.75f, 1e-3f);
  EXPECT_NEAR(runner["position"][2].get<float>(), 2.0f * 150 / 60, 1e-3f) << "2 units a second";
  int steps = 0;
  for (const json& line : d["log"])
    steps += line["text"].get<std::string>().rfind("target X : ", 0) == 0;
  EXPECT_GE(steps, 36) << "three moves of twelve logged steps";
  EXPECT_LE(steps, 39);
}

TEST_F(DemoScenes, HoldDragFollowsTheFingerThenTheMouseAndStaysInItsRange) {
  const json d = Play("hold_drag");
  // The finger's 20 moves of 20 pixels gave 0.93; the mouse then pushed to the end at 3, moved
  // with its button up (nothing), and dragged back 2.
  EXPECT_NEAR(X(Object(d, "Block")), 1.0f, 1e-4f);
  EXPECT_EQ(Fields(Object(d, "Input"), "InputManagerExample")["_lastTouchedX"], 700.0);
}

TEST_F(DemoScenes, JoystickWalksUpThenRightAndStopsWhenReleased) {
  const json d = Play("joystick");
  const json& walker = Object(d, "Walker");
  EXPECT_NEAR(walker["position"][0].get<float>(), 1.0f, 0.05f);
  EXPECT_NEAR(walker["position"][2].get<float>(), 1.12f, 0.05f);
  EXPECT_EQ(Fields(walker, "Rigidbody")["velocity"], json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_NEAR(walker["rotation"][1].get<float>(), 90.0f, 0.01f) << "facing its last way, +x";
  const json stick = Fields(Object(d, "Canvas/Joystick"), "JoystickMovement");
  EXPECT_EQ(stick["joystickVector"], json::parse("[0.0, 0.0]"));
  EXPECT_EQ(stick["IsMoving"], false);
  EXPECT_EQ(stick["joystickRadius"], 160.0);
}

TEST_F(DemoScenes, PoolSpawnerShapesFallIntoTheShredderAndGoBackToTheirPools) {
  const json d = Play("pool_spawner");
  const json spawner = Fields(Object(d, "Spawner"), "SpawnerExample");
  EXPECT_EQ(spawner["cubesPooled"], 5);
  EXPECT_EQ(spawner["spheresPooled"], 1);
  int cubes = 0, spheres = 0;
  // The dump tells objects of one name apart as NAME, NAME[1], NAME[2], ...
  const auto named = [](const json& o, const std::string& name) {
    const std::string path = o["path"];
    return path == name || path.rfind(name + "[", 0) == 0;
  };
  for (const json& o : d["objects"]) {
    const bool cube = named(o, "PoolCube"), sphere = named(o, "PoolSphere");
    cubes += cube;
    spheres += sphere;
    if (cube || sphere) {
      EXPECT_EQ(o["active"], false) << "every shape went back";
    }
  }
  EXPECT_EQ(cubes, 5) << "four cube drops, all from the five made up front";
  EXPECT_EQ(spheres, 1);
}

TEST_F(DemoScenes, ClickMeShrinksTheCubeAndWalksThePartnersColoursOnEachPrimaryPress) {
  const json d = Play("click_me");
  // Five primary presses on the cube through the camera's ray, three with the mouse and two with
  // a finger; a right-button press on it and a press beside it count for nothing.
  constexpr int kClicks = 5;
  float scale = 1.6f;
  for (int i = 0; i < kClicks; ++i) scale *= 0.9f;
  const json& cube = Object(d, "Cube");
  for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(cube["scale"][axis].get<float>(), scale);
  const json& sphere = Object(d, "Sphere");
  const json result = Fields(sphere, "EventResult");
  EXPECT_EQ(result["currentIndex"], kClicks);
  // The last change showed colour 4 mod 4: the walk wrapped round to the first.
  EXPECT_EQ(Fields(sphere, "Renderer")["color"], result["rnd"][(kClicks - 1) % 4]);
  EXPECT_EQ(Fields(cube, "Renderer")["color"], json::parse("[0.95, 0.8, 0.25, 1.0]"))
      << "the partner's material is its own";
}

}  // namespace
