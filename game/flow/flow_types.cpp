/*
 * Tells the engine's type registry about the flow part of the game: its enums, its components and
 * the one event asset type. Each component is registered under a text name, followed by the
 * members the registry may reach. A Field hands over the member itself, a Property goes through a
 * getter and a setter, and a ReadOnly entry only supplies a function that writes the current value
 * out. State that the game works out as it runs is exposed in that last way.
 */
#include "game/flow/flow_types.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "game/flow/click_me.hpp"
#include "game/flow/game_events.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/goal_hint.hpp"
#include "game/flow/goal_marker.hpp"
#include "game/flow/game_start_hold.hpp"
#include "game/flow/level_goal.hpp"
#include "game/flow/move_counter.hpp"
#include "game/flow/placeholder_managers.hpp"
#include "game/flow/scene_buttons.hpp"
#include "game/flow/scene_system.hpp"
#include "game/flow/sdk_manager.hpp"
#include "game/movers/player_controller.hpp"
#include "game/ui/controls_hint.hpp"
#include "game/ui/level_result_panel.hpp"

namespace hopfill {

// The names are plain strings, independent of the C++ identifiers: renaming a member leaves its
// registered name as it was, so the two must be kept in step by hand. A member added to a class
// stays unknown to the registry until it gets an entry here.
void RegisterFlowTypes(engine::TypeRegistry& r) {
  r.RegisterEnum<SceneTypes>("SceneTypes", {{"None", SceneTypes::None},
                                            {"Logo", SceneTypes::Logo},
                                            {"Loading", SceneTypes::Loading},
                                            {"Game", SceneTypes::Game}});
  r.RegisterEnum<LevelGoalState>("LevelGoalState", {{"playing", LevelGoalState::playing},
                                                    {"won", LevelGoalState::won},
                                                    {"lost", LevelGoalState::lost}});

  // didWin is a public member, yet it is registered read-only, so the registry can report the
  // outcome but not set it.
  r.RegisterComponent<GameManager>("GameManager")
      .Field("hasTutorial", &GameManager::hasTutorial)
      .ReadOnly("didWin",
                [](const GameManager& g, engine::WriteContext&) { return engine::Json(g.didWin); });

  r.RegisterComponent<SceneSystem>("SceneSystem")
      .Field("hasTutorial", &SceneSystem::hasTutorial)
      .Field("interstitialLoadingScene", &SceneSystem::interstitialLoadingScene)
      .Field("singleSceneGame", &SceneSystem::singleSceneGame)
      .Field("sceneType", &SceneSystem::sceneType)
      .ReadOnly("loadingProgress", [](const SceneSystem& s, engine::WriteContext&) {
        // Progress is read through its accessor at the moment of writing, so the value is current
        // and not a stored copy.
        return engine::FloatJson(s.LoadingProgress());
      });

  // Registered by name alone: the registry knows the type but is given no members to read or
  // write.
  r.RegisterComponent<SDKManager>("SDKManager");
  r.RegisterComponent<GameStartHold>("GameStartHold")
      .Field("preGameCanvas", &GameStartHold::preGameCanvas)
      .ReadOnly("holding", [](const GameStartHold& h, engine::WriteContext&) {
        return engine::Json(h.Holding());
      });
  r.RegisterComponent<RestartButton>("RestartButton");
  r.RegisterComponent<TestSceneLoader>("TestSceneLoader");
  r.RegisterComponent<SceneCanvasManager>("SceneCanvasManager")
      .Field("nextButton", &SceneCanvasManager::nextButton);
  r.RegisterComponent<StoreManager>("StoreManager");
  r.RegisterComponent<HapticManager>("HapticManager");
  r.RegisterComponent<CameraManager>("CameraManager");

  // An asset and not a component, because ClickMe and EventResult must refer to the same object
  // through their OnVaskUp fields for a press to arrive.
  r.RegisterAsset<GameEventsSO>("GameEventsSO");
  r.RegisterComponent<ClickMe>("ClickMe").Field("OnVaskUp", &ClickMe::OnVaskUp);
  // The renderer and the asset listened to are left out: ChangeColor and OnEnable find them again
  // at run time.
  r.RegisterComponent<EventResult>("EventResult")
      .Field("OnVaskUp", &EventResult::OnVaskUp)
      .Field("rnd", &EventResult::rnd)
      .ReadOnly("currentIndex", [](const EventResult& e, engine::WriteContext&) {
        // This counts changes and is not the index of the colour shown: with three colours, a
        // value of 4 means entry 0 is showing, since the count goes up after the colour is set.
        return engine::Json(e.CurrentIndex());
      });

  // par is a Property, so a written value passes through SetPar and does not land directly in a
  // member. The state and the reason are results of play and can only be read.
  r.RegisterComponent<LevelGoal>("LevelGoal")
      .Field("goalX", &LevelGoal::goalX)
      .Field("goalY", &LevelGoal::goalY)
      .Field("pause", &LevelGoal::pause)
      .Field("nextButton", &LevelGoal::nextButton)
      .Field("retryButton", &LevelGoal::retryButton)
      .Field("marker", &LevelGoal::marker)
      .Field("markerColor", &LevelGoal::markerColor)
      .Field("player", &LevelGoal::player)
      .Property("par", &LevelGoal::Par, &LevelGoal::SetPar)
      .Field("resultPanel", &LevelGoal::resultPanel)
      .ReadOnly("state",
                [](const LevelGoal& g, engine::WriteContext& c) {
                  // An enum goes through its FieldCodec, with the write context passed along,
                  // where the plain values around it are wrapped in engine::Json directly.
                  return engine::FieldCodec<LevelGoalState>::Write(g.State(), c);
                })
      .ReadOnly("reason",
                [](const LevelGoal& g, engine::WriteContext&) { return engine::Json(g.Reason()); });

  r.RegisterComponent<GoalHint>("GoalHint")
      .Field("controls", &GoalHint::controls)
      .Field("keysText", &GoalHint::keysText)
      .Field("touchText", &GoalHint::touchText)
      .ReadOnly("shown", [](const GoalHint& h, engine::WriteContext&) { return engine::Json(h.Shown()); });
  // The marker's only entry is read-only: its colour can be inspected here but not set.
  r.RegisterComponent<GoalMarker>("GoalMarker")
      .ReadOnly("color", [](const GoalMarker& m, engine::WriteContext& c) {
        return engine::FieldCodec<engine::Color>::Write(m.Color(), c);
      });

  r.RegisterComponent<MoveCounter>("MoveCounter")
      .Field("label", &MoveCounter::label)
      .Field("prefix", &MoveCounter::prefix)
      .Field("player", &MoveCounter::player)
      .ReadOnly("moves", [](const MoveCounter& m, engine::WriteContext&) {
        // Only the count is read-only; the label, prefix and player it works with are ordinary
        // fields.
        return engine::Json(m.Moves());
      });
}

}  // namespace hopfill
