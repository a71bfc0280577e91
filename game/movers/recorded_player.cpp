/*
 * Moves a character along a route of board cells, either recording it from key presses or
 * replaying it stage by stage. OnStart checks the route and places the character; if the check
 * fails, playable_ keeps the later frames from doing anything. During a replay OnUpdate walks from
 * step to step, painting tiles, pausing at dash entries and starting the claim fill at the end of
 * each stage, while OnFixedUpdate turns the separate visible part. A recording is handed to the
 * installed saver when the component is destroyed or the game quits. currentStage and currentStep
 * are the shared cursor that all of this reads.
 */
#include "game/movers/recorded_player.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/movers/lerp_follower.hpp"
#include "game/movers/recorded_player_coloring.hpp"

namespace hopfill {

namespace {

// One saver serves every character. As a function-local static it is built on first use, so it can
// be installed during static initialisation too.
RecordedPlayer::RouteSaver& Saver() {
  static RecordedPlayer::RouteSaver saver;
  return saver;
}

// Rounds toward zero: 2.9 gives 2, and -0.5 gives 0, not -1.
std::int32_t Truncate(float v) { return static_cast<std::int32_t>(std::trunc(v)); }

// A cell's y is the row, which lies along world z; the ground is at height 0.
engine::Vec3 Ground(const engine::Vec2& cell) { return {cell.x, 0.0f, cell.y}; }

}  // namespace

void RecordedPlayer::SetRouteSaver(RouteSaver saver) { Saver() = std::move(saver); }

// ---- start ------------------------------------------------------------------------------------

bool RecordedPlayer::StepCell(std::int32_t stage, std::int32_t step, engine::Vec2& out) const {
  // out is written only on success, so callers may use the result alone to tell whether the stage
  // and step exist.
  if (stage < 0 || static_cast<std::size_t>(stage) >= recordedStages.size()) return false;
  const auto& steps = recordedStages[static_cast<std::size_t>(stage)].recordedSteps;
  if (step < 0 || static_cast<std::size_t>(step) >= steps.size()) return false;
  out = steps[static_cast<std::size_t>(step)];
  return true;
}

// Stops at the first problem and describes it in why, which is left alone on success. The walking
// and recording code relies on what is checked here.
bool RecordedPlayer::RouteIsPlayable(std::string& why) const {
  const TileManager* registry = TileManager::Instance.Get();
  const MapGeneration* builder = MapGeneration::Instance.Get();
  if (!registry || !registry->tiles) {
    why = "the scene has no built board (no TileManager with a grid)";
    return false;
  }
  if (!builder) {
    why = "the scene has no MapGeneration";
    return false;
  }
  const auto inPalette = [&](ColorID id) {
    return PaletteEntry(builder->colors, static_cast<std::int32_t>(id)).has_value();
  };
  // White is needed as well as the character's own colour because the death fill repaints tiles
  // with it.
  if (!inPalette(color) || !inPalette(ColorID::white)) {
    why = fmt::format("the board's palette has no colour for kind {}",
                      inPalette(color) ? 0 : static_cast<int>(color));
    return false;
  }
  // Recording needs just a valid stage, since Record indexes recordedStages with it unchecked.
  // Empty stages and absent masks are normal at this point, so the replay checks are skipped.
  if (isRecording) {
    if (currentStage < 0 || static_cast<std::size_t>(currentStage) >= recordedStages.size()) {
      why = fmt::format("currentStage {} names no stage of {}", currentStage, recordedStages.size());
      return false;
    }
    return true;
  }
  if (recordedStages.empty()) {
    why = "recordedStages is empty";
    return false;
  }
  engine::Vec2 cell;
  if (!StepCell(currentStage, currentStep, cell)) {
    why = fmt::format("the start (stage {}, step {}) names no step", currentStage, currentStep);
    return false;
  }
  // All stages are checked, even those before the starting one, so a bad entry shows up at the
  // start and not halfway through.
  for (std::size_t s = 0; s < recordedStages.size(); ++s) {
    const auto& steps = recordedStages[s].recordedSteps;
    if (steps.empty()) {
      why = fmt::format("stage {} has no steps", s);
      return false;
    }
    // Tested with the same truncation Walk uses when it arrives, so a step (3.7, 2) is checked as
    // the cell (3, 2) it will paint.
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (!registry->tiles->Contains(Truncate(steps[k].x), Truncate(steps[k].y))) {
        why = fmt::format("step {} of stage {} ({}, {}) is off the {} x {} board", k, s, steps[k].x,
                          steps[k].y, registry->tiles->Width(), registry->tiles->Height());
        return false;
      }
    }
    if (s >= recordedClosedAreas.size() || !recordedClosedAreas[s]) {
      why = fmt::format("stage {} has no mask in recordedClosedAreas", s);
      return false;
    }
  }
  // A dash entry is a pair of indices, not a cell: (1, 4) means step 4 of stage 1, both counted
  // from 0.
  for (const engine::Vec2& d : dashSteps) {
    if (!StepCell(Truncate(d.x), Truncate(d.y), cell)) {
      why = fmt::format("the dash entry ({}, {}) names no step", d.x, d.y);
      return false;
    }
  }
  if (isDeadAfterReplay && !inPalette(deathColor)) {
    why = fmt::format("the board's palette has no colour for the death colour {}",
                      static_cast<int>(deathColor));
    return false;
  }
  return true;
}

void RecordedPlayer::OnStart() {
  // Kept because AddStage moves currentStage on; SaveRecordedRoute writes this value out instead.
  startStage_ = currentStage;
  // A fresh recording needs a stage to add steps to.
  if (isRecording && recordedStages.empty() && currentStage == 0) recordedStages.emplace_back();

  std::string why;
  // Must follow the line that adds a first stage, or an empty recording would be refused.
  playable_ = RouteIsPlayable(why);
  if (!playable_) {
    engine::Log::Error("{}: the route cannot be {}: {}; the character stands still", Object().Name(),
                       isRecording ? "recorded" : "replayed", why);
  }

  engine::Vec2 start;
  if (StepCell(currentStage, currentStep, start)) {
    xPosition = Truncate(start.x);
    zPosition = Truncate(start.y);
  } else {
    // Recording from scratch starts where the character was put in the scene.
    const engine::Vec3 p = Transform().Position();
    xPosition = Truncate(p.x);
    zPosition = Truncate(p.z);
  }
  Transform().SetPosition(
      engine::Vec3(static_cast<float>(xPosition), 0.0f, static_cast<float>(zPosition)));

  if (const TileManager* registry = TileManager::Instance.Get(); registry && registry->tiles) {
    // These bound the mask scan in SetClosedArea, and the visited list is sized for the same
    // board.
    width = registry->tiles->Width();
    height = registry->tiles->Height();
    checkedTiles.Reserve(width, height);
  }

  playerColoring = GetComponent<RecordedPlayerColoring>();
  if (playerColoring) {
    if (const MapGeneration* builder = MapGeneration::Instance.Get()) {
      if (auto c = PaletteEntry(builder->colors, static_cast<std::int32_t>(color))) {
        playerColoring->SetColor(*c);
      }
    }
  }

  SetTweenCapacity();

  if (playerRotationTransform) {
    engine::Transform& part = *playerRotationTransform;
    // The local height is read before SetParent detaches the part, while it is still measured from
    // the parent. Once detached, the part trails the character through the follower and turns on
    // its own in OnFixedUpdate.
    LerpFollower& follower = part.Object().AddComponent<LerpFollower>();
    follower.SetObjectToFollow(Transform(), lerpFollowSpeed, part.LocalPosition().y);
    part.SetParent(nullptr, true);
  }

  // True means no dash pause is running; Walk and OnFixedUpdate hold still while it is false.
  didFinishDash = true;
  isAcceleratedMovement = !dashSteps.empty();
}

void RecordedPlayer::SetTweenCapacity() { engine::Tween::SetCapacity(5000, 1000); }

// ---- the frame --------------------------------------------------------------------------------

void RecordedPlayer::OnUpdate() {
  if (!playable_) return;
  if (isRecording) Record();
  if (didFinish) return;

  // Slows the character as it nears the cell of the next dash entry, by straight-line distance. At
  // 5 units or more the factor is 2, at 2.5 it is 0.1 + 0.5 * 1.9 = 1.05, and at 0 it is 0.1,
  // which still lets it arrive. With no entries left it is 1.
  float m = 1;
  if (isAcceleratedMovement && !dashSteps.empty()) {
    engine::Vec2 cell;
    if (StepCell(Truncate(dashSteps.front().x), Truncate(dashSteps.front().y), cell)) {
      const float d = engine::Distance(Transform().Position(), Ground(cell));
      m = engine::Clamp(engine::Lerp(0.1f, 2.0f, engine::InverseLerp(0.0f, 5.0f, d)), 0.1f, 2.0f);
    }
  }
  acceleratedMovementSpeed = m;
  if (isRecording) return;
  Walk();
}

void RecordedPlayer::Record() {
  const TileManager* registry = TileManager::Instance.Get();
  static constexpr struct {
    engine::Key key;
    int dx, dz;
  } kKeys[] = {{engine::Key::W, 0, 1}, {engine::Key::S, 0, -1}, {engine::Key::A, -1, 0},
               {engine::Key::D, 1, 0}};
  // Each key pressed in a frame adds its own step, starting from where the previous one led: W and
  // D together at (2, 3) record (2, 4) and then (3, 4).
  for (const auto& k : kKeys) {
    if (!engine::Input::GetKeyDown(k.key)) continue;
    const std::int32_t tx = xPosition + k.dx;
    const std::int32_t tz = zPosition + k.dz;
    if (!registry || !registry->tiles || !registry->tiles->Contains(tx, tz)) {
      // A step off the board could never be replayed; refusing it keeps the route playable.
      engine::Log::Warning("{}: recording: ({}, {}) is off the board; no step added",
                           Object().Name(), tx, tz);
      continue;
    }
    recordedStages[static_cast<std::size_t>(currentStage)].recordedSteps.emplace_back(
        static_cast<float>(tx), static_cast<float>(tz));
    routeDirty_ = true;
    SetTileColor(tx, tz);
    Transform().SetPosition(engine::Vec3(static_cast<float>(tx), 0.0f, static_cast<float>(tz)));
    const engine::Vec3 p = Transform().Position();
    xPosition = Truncate(p.x);
    zPosition = Truncate(p.z);
  }
  // Read after the movement keys, so a step made in the same frame still belongs to the old stage.
  if (engine::Input::GetKeyDown(kAddStageKey)) AddStage();
}

void RecordedPlayer::Walk() {
  engine::Vec2 target;
  if (!StepCell(currentStage, currentStep, target)) return;
  if (!didFinishDash) return;
  // Only the front entry is compared, so entries have to be in the order the route reaches them.
  // The pause comes when currentStep gets to the entry, before the walk to that cell.
  if (!dashSteps.empty() &&
      engine::ApproxEqual(dashSteps.front(), engine::Vec2(static_cast<float>(currentStage),
                                                          static_cast<float>(currentStep)))) {
    engine::Log::Info("dash");
    StartRoutine(DashWait());
    const engine::Vec2 here(static_cast<float>(currentStage), static_cast<float>(currentStep));
    auto it = std::find(dashSteps.begin(), dashSteps.end(), here);
    // The front entry matched only nearly: remove it all the same, or it would match forever.
    dashSteps.erase(it != dashSteps.end() ? it : dashSteps.begin());
    return;
  }

  engine::Transform& t = Transform();
  const engine::Vec3 goal = Ground(target);
  if (engine::Distance(t.Position(), goal) < kArrive) {
    // Snapping to the exact cell keeps small errors from adding up over the route.
    t.SetPosition(goal);
    xPosition = Truncate(target.x);
    zPosition = Truncate(target.y);
    SetTileColor(xPosition, zPosition);
    ++currentStep;
    const auto steps = recordedStages[static_cast<std::size_t>(currentStage)].recordedSteps.size();
    if (static_cast<std::size_t>(currentStep) < steps) return;
    currentStep = 0;
    // Has to run before currentStage moves on, because it picks the mask by that index.
    SetClosedArea();
    // The claim's first burst has already run up to its waits, so this gives the next stage an
    // empty list; waves still waiting check cells against the emptied list.
    checkedTiles.Clear();
    if (static_cast<std::size_t>(currentStage) + 1 < recordedStages.size()) {
      ++currentStage;
    } else {
      didFinish = true;
      // Die stops all routines, including waves of the last claim that are still waiting. Without
      // it they run to their end.
      if (isDeadAfterReplay) Die();
    }
  }
  const engine::Vec3 p = t.Position();
  if (engine::Distance(p, goal) > kArrive) {
    // At speed 4, a frame of 0.02 s and a factor of 1.05 the step is 0.084 units; MoveTowards does
    // not go past the goal.
    t.SetPosition(engine::MoveTowards(
        p, goal, speed * engine::Time::DeltaTime() * acceleratedMovementSpeed));
  }
}

void RecordedPlayer::OnFixedUpdate() {
  if (!playable_ || isRecording || !didFinishDash || !playerRotationTransform) return;
  engine::Vec2 target;
  if (!StepCell(currentStage, currentStep, target)) return;
  const engine::Vec3 p = Transform().Position();
  // This close the direction is nearly zero and would give no meaningful heading.
  if (engine::Distance(p, Ground(target)) < kArrive) return;
  const engine::Quat look = engine::LookRotation(
      engine::Vec3(target.x - p.x, 0.0f - p.y, target.y - p.z), engine::kWorldUp);
  engine::Transform& part = *playerRotationTransform;
  // Turns by a share of the remaining angle: a rotationSpeed of 10 and a step of 0.02 s cover a
  // fifth of it, so the turn eases out.
  part.SetRotation(engine::Slerp(part.Rotation(), look, rotationSpeed * engine::Time::DeltaTime()));
}

void RecordedPlayer::SetTileColor(std::int32_t x, std::int32_t y) {
  TileManager* registry = TileManager::Instance.Get();
  if (!registry || !registry->tiles) return;
  Tile* t = registry->tiles->At(x, y);
  if (!t) return;  // a hole takes no paint
  // The claim fill spreads only through tiles with this ID, so the data must change along with the
  // shown colour.
  t->ID = static_cast<std::int32_t>(color);
  registry->SetTileColor(x, y, static_cast<std::int32_t>(color));
}

engine::Routine RecordedPlayer::DashWait() {
  // Cleared before the wait, so the character already stands still on the next frame.
  didFinishDash = false;
  co_await engine::WaitForSeconds{kDashPause};
  didFinishDash = true;
}

// The list and the index grow together, which keeps currentStage within recordedStages.
void RecordedPlayer::AddStage() {
  recordedStages.emplace_back();
  ++currentStage;
  routeDirty_ = true;
}

// ---- saving a recorded route ------------------------------------------------------------------

bool RecordedPlayer::SaveRecordedRoute() {
  if (!routeDirty_) return false;
  RouteSaver& saver = Saver();
  if (!saver) {
    engine::Log::Warning("{}: no route saver is installed; the recorded route of {} stages is not "
                         "saved",
                         Object().Name(), recordedStages.size());
    // Cleared although nothing was saved, so the warning is not repeated by the next call.
    routeDirty_ = false;
    return false;
  }
  // The file keeps the stage recording started from, so the next replay starts there too.
  const std::int32_t recordedStage = currentStage;
  currentStage = startStage_;
  try {
    saver(*this);
  } catch (const std::exception& e) {
    // Recording may go on after a failure, so its stage is put back. The route stays marked as
    // changed, and a later call tries again.
    currentStage = recordedStage;
    engine::Log::Error("{}: the recorded route could not be saved: {}", Object().Name(), e.what());
    return false;
  }
  currentStage = recordedStage;
  routeDirty_ = false;
  engine::Log::Info("{}: recorded route saved ({} stages)", Object().Name(), recordedStages.size());
  return true;
}

// Both this and OnQuit try to save; after a successful save the cleared flag makes the second call
// do nothing.
void RecordedPlayer::OnDestroy() {
  if (isRecording) SaveRecordedRoute();
}

void RecordedPlayer::OnQuit() {
  if (isRecording) SaveRecordedRoute();
}

}  // namespace hopfill
