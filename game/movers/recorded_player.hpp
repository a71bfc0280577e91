#pragma once
// A recorded character: replays a route of stages of steps, painting every cell it reaches in its
// colour, claims each stage's masked region with a flood fill whose tiles hop wave after wave, and
// after its last stage can die, turning its tiles back to white with a death fill.
//
// The frame: before the first frame the start step places it on its first step (the board must be
// built already: MapGeneration runs first); every frame it walks toward the step it is heading for
// at `speed` x the dash multiplier, arriving within 0.1; every fixed step its turning part turns
// toward that step. A dash entry (stage, step) makes it stand 0.3 s when that step becomes its
// target.
//
// Recording (`isRecording`): W, S, A, D add a step next to the last cell and paint it, Return
// starts a new stage (AddStage). The route is written back to the scene's data file when the scene
// ends or the game quits, through the route saver the game installs (SetRouteSaver).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input_state.hpp"
#include "engine/io/texture.hpp"
#include "engine/routine/routine.hpp"
#include "game/board/map_generation.hpp"
#include "game/movers/visited_tiles.hpp"

namespace hopfill {

class RecordedPlayerColoring;

/// One stage of a route: its steps, x the column and y the row of a cell (whole numbers).
struct RecordedStage {
  std::vector<engine::Vec2> recordedSteps;
};

class RecordedPlayer : public engine::Component {
 public:
  using ColorID = MapGeneration::ColorID;

  bool isRecording = false;        // record a route with W, A, S, D instead of replaying
  bool isDeadAfterReplay = false;  // die after the last stage
  float dieWait = 1;               // seconds from death to the death fill
  float speed = 4;                 // units per second before the dash multiplier
  engine::Ref<RecordedPlayerColoring> playerColoring;  // found at start
  std::vector<RecordedStage> recordedStages;
  std::vector<std::shared_ptr<engine::Texture>> recordedClosedAreas;  // one mask per stage
  std::vector<engine::Vec2> dashSteps;  // (stage, step) entries in route order; consumed
  std::int32_t currentStage = 0;
  std::int32_t currentStep = 0;
  bool didFinish = false;
  bool didFinishDash = false;
  ColorID color = ColorID::blue;
  std::int32_t xPosition = 0;
  std::int32_t zPosition = 0;
  engine::Vec2 deathPosition{0.0f};
  ColorID deathColor = ColorID::black;
  std::int32_t width = 0;
  std::int32_t height = 0;
  VisitedTiles checkedTiles;
  float rotationSpeed = 10;  // per second
  engine::Ref<engine::Transform> playerRotationTransform;  // the turning part, a child at start
  float lerpFollowSpeed = 10;  // per second
  bool isAcceleratedMovement = false;
  float acceleratedMovementSpeed = 1;

  /// The key that starts a new stage while recording.
  static constexpr engine::Key kAddStageKey = engine::Key::Return;
  static constexpr float kArrive = 0.1f;
  static constexpr float kDashPause = 0.3f;
  static constexpr float kWave = 0.02f;

  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnDestroy() override;
  void OnQuit() override;

  /// Appends an empty stage and moves recording on to it.
  void AddStage();

  /// The claim fill routine for one cell, to be started on this character.
  engine::Routine FloodFill(std::int32_t x, std::int32_t y, std::int32_t colorID);
  /// The death fill routine for one cell, to be started on this character.
  engine::Routine FloodFillDeath(std::int32_t x, std::int32_t y, std::int32_t colorID);

  /// Writes a recorded route somewhere lasting; installed by the game (the data loader's
  /// write-back into the scene file). Without one, a recorded route is only logged as lost.
  using RouteSaver = std::function<void(RecordedPlayer&)>;
  static void SetRouteSaver(RouteSaver saver);
  /// Saves the recorded route now if it changed since the last save; true when it was written.
  bool SaveRecordedRoute();
  /// The stage recording began on: what is written back as `currentStage`.
  [[nodiscard]] std::int32_t StartStage() const { return startStage_; }

 private:
  enum class Visit : std::uint8_t { Stop, Pass, Hop };

  void Record();
  static void SetTweenCapacity();
  void Walk();
  void SetTileColor(std::int32_t x, std::int32_t y);
  engine::Routine DashWait();
  void SetClosedArea();
  void Die();
  engine::Routine DieWait();

  // What one fill step needs of the board, looked up once per burst.
  struct FillBoard {
    TileGrid* grid = nullptr;
    TileObjectGrid* objects = nullptr;
    const Palette* colors = nullptr;
    void Prefetch(std::int32_t x, std::int32_t y) const { grid->Prefetch(x, y); }
  };
  static bool ResolveBoard(FillBoard& b);
  Visit VisitClaim(const FillBoard& b, std::int32_t x, std::int32_t y, std::int32_t c);
  /// The rest of a claim visit to a tile that is not known to show `c` already.
  [[gnu::noinline]] Visit ClaimHop(const FillBoard& b, std::int32_t x, std::int32_t y,
                                   std::int32_t c);
  Visit VisitDeath(const FillBoard& b, std::int32_t x, std::int32_t y, std::int32_t c);
  void SpreadClaim(std::int32_t x, std::int32_t y, std::int32_t c);
  void SpreadDeath(std::int32_t x, std::int32_t y, std::int32_t c);
  engine::Routine ClaimWave(std::int32_t x, std::int32_t y, std::int32_t c);
  engine::Routine DeathWave(std::int32_t x, std::int32_t y, std::int32_t c);
  /// The depth-first walk of a fill; `kSkipBack` leaves out each cell's visit back to the cell it
  /// was entered from.
  template <bool kSkipBack, typename VisitFn, typename WaveFn, typename PrefetchFn>
  void Spread(std::int32_t x, std::int32_t y, VisitFn visit, WaveFn wave, PrefetchFn prefetch);

  [[nodiscard]] bool RouteIsPlayable(std::string& why) const;
  [[nodiscard]] bool StepCell(std::int32_t stage, std::int32_t step, engine::Vec2& out) const;

  struct FillFrame {
    static constexpr std::uint8_t kNoBack = 4;
    std::int32_t x, y;
    std::uint8_t next;
    std::uint8_t back;  // the neighbour this cell was entered from; kNoBack for the first
  };
  std::vector<FillFrame> fillStack_;  // shared by nested spreads above each one's base
  std::int32_t startStage_ = 0;
  bool routeDirty_ = false;
  bool playable_ = true;
};

}  // namespace hopfill
