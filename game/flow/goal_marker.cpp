/*
 * Builds the goal's marker as one object with two unlit children, a plate and a beacon. Make
 * creates and places the parts, stores them in the marker, then colours them through SetColor,
 * which later recolouring uses too.
 */
#include "game/flow/goal_marker.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "game/board/board_camera.hpp"

namespace hopfill {

namespace {

constexpr float kPlateSize = 0.5f;
// A square slab turned 45 degrees, a diamond seen from above, between the walls' tops and the
// top of the box the camera frames.
constexpr float kBeaconSize = 0.5f;
constexpr float kBeaconBottom = BoardCamera::kWallTop + 0.04f;
// Fills the gap from the beacon's bottom to 0.01 below the board's top, so a change to either
// height resizes the beacon, and the assert stops the build when too little is left.
constexpr float kBeaconThickness = BoardCamera::kBoardTop - 0.01f - kBeaconBottom;
static_assert(kBeaconThickness > 0.1f, "the beacon needs room above the walls");

engine::SceneObject& Part(engine::Transform& parent, const char* name, const char* mesh) {
  engine::SceneObject& part = engine::Engine::Current().CreateObject(name, &parent);
  auto& rend = part.AddComponent<engine::Renderer>();
  rend.SetMesh(mesh);
  rend.GetMaterial().shading = engine::Shading::Unlit;
  return part;
}

}  // namespace

GoalMarker& GoalMarker::Make(engine::Transform& parent, const engine::Color& color) {
  engine::SceneObject& made = engine::Engine::Current().CreateObject("GoalMarker", &parent);
  auto& marker = made.AddComponent<GoalMarker>();
  engine::SceneObject& plate = Part(made.Transform(), "Plate", "tile");
  plate.Transform().SetLocalScale(engine::Vec3(kPlateSize, 1.0f, kPlateSize));
  engine::SceneObject& beacon = Part(made.Transform(), "Beacon", "cube");
  beacon.Transform().SetLocalScale(engine::Vec3(kBeaconSize, kBeaconThickness, kBeaconSize));
  // Turned, the 0.5 square reaches about 0.35 from its centre along the axes, still inside a cell
  // one unit wide.
  beacon.Transform().SetLocalEulerAngles(engine::Vec3(0.0f, 45.0f, 0.0f));
  // The centre is worked out as a height above the board; taking off kPlateHeight makes it local
  // to an origin that sits at 0.12.
  beacon.Transform().SetLocalPosition(
      engine::Vec3(0.0f, kBeaconBottom + kBeaconThickness * 0.5f - kPlateHeight, 0.0f));
  // Both parts must be stored before SetColor, which skips an empty reference without a word.
  marker.plate_ = plate;
  marker.beacon_ = beacon;
  marker.SetColor(color);
  return marker;
}

void GoalMarker::SetColor(const engine::Color& color) {
  color_ = color;
  for (const auto& part : {plate_, beacon_}) {
    if (!part) continue;
    if (auto* rend = part->GetComponent<engine::Renderer>()) rend->GetMaterial().color = color;
  }
}

}  // namespace hopfill
