/*
 * Tells the type registry how each mover type is stored, one chain of calls per type. Members
 * given to Field go in by member pointer and work both ways, while ReadOnly takes a function that
 * turns a const object into a dumped value. Two small helpers supply most of those functions. The
 * strings are the names used in the stored data, so they are separate from the C++ names and must
 * stay stable when a member is renamed.
 */
#include "game/movers/mover_types.hpp"

#include "game/board/board_types.hpp"
#include "game/movers/lerp_follower.hpp"
#include "game/movers/player_controller.hpp"
#include "game/movers/recorded_player.hpp"
#include "game/movers/recorded_player_coloring.hpp"

namespace hopfill {

namespace {

// V is deduced from the member pointer, so each member is written by the codec of its own type.
// The returned function holds the pointer by value and stays usable after this call ends.
template <typename T, typename V>
auto Dumped(V T::*member) {
  return [member](const T& self, engine::WriteContext& c) {
    return engine::FieldCodec<V>::Write(self.*member, c);
  };
}

// Gives the size instead of the tiles: 12 columns by 8 rows become [12, 8], and a player without a
// grid gives null.
engine::Json GridSize(const std::shared_ptr<TileGrid>& grid) {
  if (!grid) return nullptr;
  return engine::Json::array({grid->Width(), grid->Height()});
}

}  // namespace

void RegisterMoverTypes(engine::TypeRegistry& r) {
  using Direction = PlayerController::Direction;
  r.RegisterEnum<Direction>("Direction", {{"up", Direction::up},
                                          {"down", Direction::down},
                                          {"left", Direction::left},
                                          {"right", Direction::right}});

  r.RegisterComponent<PlayerController>("PlayerController")
      .Field("doMove", &PlayerController::doMove)
      .ReadOnly("xPosition", Dumped(&PlayerController::xPosition))
      .ReadOnly("yPosition", Dumped(&PlayerController::yPosition))
      .ReadOnly("direction", Dumped(&PlayerController::direction))
      .Field("moveSpeed", &PlayerController::moveSpeed)
      .ReadOnly("tiles",
                [](const PlayerController& p, engine::WriteContext&) { return GridSize(p.tiles); })
      .ReadOnly("isMoving", Dumped(&PlayerController::isMoving))
      .Field("swipeToMove", &PlayerController::swipeToMove)
      .Field("swipeDistance", &PlayerController::swipeDistance);

  r.RegisterRecord<RecordedStage>("RecordedStage")
      .Field("recordedSteps", &RecordedStage::recordedSteps);

  // currentStage and currentStep advance during a replay but are still Field entries, because they
  // choose where it starts: stage 1, step 0 puts the character on the first cell of the second
  // stage.
  r.RegisterComponent<RecordedPlayer>("RecordedPlayer")
      .Field("isRecording", &RecordedPlayer::isRecording)
      .Field("isDeadAfterReplay", &RecordedPlayer::isDeadAfterReplay)
      .Field("dieWait", &RecordedPlayer::dieWait)
      .Field("speed", &RecordedPlayer::speed)
      .ReadOnly("playerColoring", Dumped(&RecordedPlayer::playerColoring))
      .Field("recordedStages", &RecordedPlayer::recordedStages)
      .Field("recordedClosedAreas", &RecordedPlayer::recordedClosedAreas)
      .MaxImagePixels(kMaxBoardCells)  // a stage's mask covers the board
      .Field("dashSteps", &RecordedPlayer::dashSteps)
      .Field("currentStage", &RecordedPlayer::currentStage)
      .Field("currentStep", &RecordedPlayer::currentStep)
      .ReadOnly("didFinish", Dumped(&RecordedPlayer::didFinish))
      .ReadOnly("didFinishDash", Dumped(&RecordedPlayer::didFinishDash))
      .Field("color", &RecordedPlayer::color)
      .ReadOnly("xPosition", Dumped(&RecordedPlayer::xPosition))
      .ReadOnly("zPosition", Dumped(&RecordedPlayer::zPosition))
      .Field("deathPosition", &RecordedPlayer::deathPosition)
      .Field("deathColor", &RecordedPlayer::deathColor)
      .ReadOnly("width", Dumped(&RecordedPlayer::width))
      .ReadOnly("height", Dumped(&RecordedPlayer::height))
      .ReadOnly("checkedTiles",
                [](const RecordedPlayer& p, engine::WriteContext&) {
                  // Only the number of visited cells: the list is working state of the fills,
                  // emptied after each claim and at death.
                  return engine::Json(p.checkedTiles.Count());
                })
      .Field("rotationSpeed", &RecordedPlayer::rotationSpeed)
      .Field("playerRotationTransform", &RecordedPlayer::playerRotationTransform)
      .Field("lerpFollowSpeed", &RecordedPlayer::lerpFollowSpeed)
      .ReadOnly("isAcceleratedMovement", Dumped(&RecordedPlayer::isAcceleratedMovement))
      .ReadOnly("acceleratedMovementSpeed", Dumped(&RecordedPlayer::acceleratedMovementSpeed));

  r.RegisterComponent<RecordedPlayerColoring>("RecordedPlayerColoring")
      .Field("playerRenderers", &RecordedPlayerColoring::playerRenderers);

  // RecordedPlayer::OnStart also adds one of these in code, so a follower need not come from scene
  // data.
  r.RegisterComponent<LerpFollower>("LerpFollower")
      .Field("objectToFollow", &LerpFollower::objectToFollow)
      .Field("followSpeed", &LerpFollower::followSpeed)
      .Field("yOffset", &LerpFollower::yOffset);
}

}  // namespace hopfill
