/*
 * Describes the interface components and their enums to the type registry, which ties names in
 * data to members. Authored members are registered as fields, while values worked out at run time
 * are read-only and have just a writing function. The UI manager differs in two ways: its canvas
 * has a custom reader that also runs the hierarchy check, and its resolved elements are listed
 * from the same slot table that fills them, so the dump and the lookup cannot drift apart.
 */
#include "game/ui/ui_types.hpp"

#include <string>

#include "engine/tween/ease.hpp"
#include "game/ui/controls_hint.hpp"
#include "game/ui/generic_tween_ui.hpp"
#include "game/ui/level_panels.hpp"
#include "game/ui/level_result_panel.hpp"
#include "game/ui/loading_bar.hpp"
#include "game/ui/pixel_image.hpp"
#include "game/ui/ui_manager.hpp"

namespace hopfill {

namespace {

// Deduces the referenced type, so the generic visitor below can use one call for object, button
// and text references.
template <typename T>
engine::Json RefJson(const engine::Ref<T>& ref, engine::WriteContext& c) {
  return engine::FieldCodec<engine::Ref<T>>::Write(ref, c);
}

}  // namespace

// UIManager and several of the panels name this exact function as a friend, which is what lets it
// take pointers to their private members; a changed name or signature would lose that access.
void RegisterUiTypes(engine::TypeRegistry& r) {
  {
    // The names come from the engine for values 0 up to kEaseCount - 1, so an ease added within
    // that range is registered without a change here. This relies on the values running from zero
    // without gaps.
    std::vector<std::pair<std::string, engine::Ease>> eases;
    for (int i = 0; i < engine::kEaseCount; ++i) {
      const auto e = static_cast<engine::Ease>(i);
      eases.emplace_back(std::string(engine::EaseName(e)), e);
    }
    r.RegisterEnum<engine::Ease>("Ease", std::move(eases));
    r.RegisterEnum<engine::LoopType>("LoopType", {{"Restart", engine::LoopType::Restart},
                                                  {"Yoyo", engine::LoopType::Yoyo},
                                                  {"Incremental", engine::LoopType::Incremental}});
  }

  auto ui = r.RegisterComponent<UIManager>("UIManager");
  ui.Custom(
      "gameCanvas",
      [](UIManager& m, const engine::Json& j, engine::ReadContext& c) {
        // The ordinary codec reads the reference first. The check that follows works from the path
        // text in the JSON, so a value that is not a string is not checked, nor is anything read
        // while the context is not checking.
        engine::FieldCodec<engine::Ref<engine::SceneObject>>::Read(j, m.gameCanvas, c);
        // The paths are a contract with the hierarchy: a file that breaks it is refused here,
        // naming the path, rather than failing when a button is wired.
        if (c.Checking() && j.is_string()) CheckUiManagerPaths(j.get<std::string>(), c);
      },
      [](const UIManager& m, engine::WriteContext& c) { return RefJson(m.gameCanvas, c); });
  ui.Field("innerJoystick", &UIManager::innerJoystick)
      .Field("outerJoystick", &UIManager::outerJoystick);
  // What the reference setter resolved, in the dump only: the paths decide these.
  for (const auto& slot : UIManager::Slots()) {
    // Copied so the writer holds its own member pointer and does not depend on the loop variable;
    // the visit picks the matching reference type when the dump is written.
    const auto member = slot.member;
    ui.ReadOnly(std::string(slot.path.field),
                [member](const UIManager& m, engine::WriteContext& c) -> engine::Json {
                  return std::visit([&](auto p) { return RefJson(m.*p, c); }, member);
                });
  }

  // The quoted names are the keys used in data, so they have to stay as they are even if a member
  // is renamed.
  r.RegisterComponent<LevelEndPanel>("LevelEndPanel")
      .Field("_winPanel", &LevelEndPanel::_winPanel)
      .Field("_losePanel", &LevelEndPanel::_losePanel)
      .Field("_nextButton", &LevelEndPanel::_nextButton)
      .Field("_retryButton", &LevelEndPanel::_retryButton);
  r.RegisterEnum<LevelResultShown>("LevelResultShown", {{"none", LevelResultShown::none},
                                                        {"won", LevelResultShown::won},
                                                        {"lost", LevelResultShown::lost}});
  // The last three entries report private state through its getters. They are read-only because
  // showing a result sets them, and a file must not start the panel halfway through.
  r.RegisterComponent<LevelResultPanel>("LevelResultPanel")
      .Field("wonPanel", &LevelResultPanel::wonPanel)
      .Field("wonTitle", &LevelResultPanel::wonTitle)
      .Field("wonMoves", &LevelResultPanel::wonMoves)
      .Field("wonBest", &LevelResultPanel::wonBest)
      .Field("lostPanel", &LevelResultPanel::lostPanel)
      .Field("lostReason", &LevelResultPanel::lostReason)
      .Field("nextButton", &LevelResultPanel::nextButton)
      .Field("retryButton", &LevelResultPanel::retryButton)
      .Field("minimumSeconds", &LevelResultPanel::minimumSeconds)
      .ReadOnly("shown",
                [](const LevelResultPanel& p, engine::WriteContext& c) {
                  return engine::FieldCodec<LevelResultShown>::Write(p.Shown(), c);
                })
      .ReadOnly("title", [](const LevelResultPanel& p,
                            engine::WriteContext&) { return engine::Json(p.Title()); })
      .ReadOnly("waitingForTap", [](const LevelResultPanel& p, engine::WriteContext&) {
        return engine::Json(p.WaitingForTap());
      });
  r.RegisterComponent<PressToStart>("PressToStart")
      .Field("_preGameCanvas", &PressToStart::_preGameCanvas);
  r.RegisterComponent<LevelCounterUI>("LevelCounterUI")
      .Field("_currentLevelText", &LevelCounterUI::_currentLevelText);
  // Only the counter is authored. The label is fetched at start, so it is reported but not read,
  // and the counter currently followed is left out.
  r.RegisterComponent<LevelTextViewer>("LevelTextViewer")
      .Field("levelProgression", &LevelTextViewer::levelProgression)
      .ReadOnly("levelText", [](const LevelTextViewer& v, engine::WriteContext& c) {
        return RefJson(v.levelText, c);
      });
  r.RegisterComponent<DescriptionViewer>("DescriptionViewer")
      .Field("description", &DescriptionViewer::description);

  r.RegisterComponent<GenericTweenUI>("GenericTweenUI")
      .Field("_isIndependentFromTimeScale", &GenericTweenUI::_isIndependentFromTimeScale)
      .Field("_animationTime", &GenericTweenUI::_animationTime)
      .Field("_animationEase", &GenericTweenUI::_animationEase)
      .Field("_canLoop", &GenericTweenUI::_canLoop)
      .Field("_loopCount", &GenericTweenUI::_loopCount)
      .Field("_loopType", &GenericTweenUI::_loopType)
      .Field("_posChange", &GenericTweenUI::_posChange)
      .Field("_startPos", &GenericTweenUI::_startPos)
      .Field("_endPos", &GenericTweenUI::_endPos)
      .Field("_scaleChange", &GenericTweenUI::_scaleChange)
      .Field("_startScale", &GenericTweenUI::_startScale)
      .Field("_endScale", &GenericTweenUI::_endScale)
      .Field("_rotChange", &GenericTweenUI::_rotChange)
      .Field("_startRot", &GenericTweenUI::_startRot)
      .Field("_endRot", &GenericTweenUI::_endRot);

  // The fraction is worked out again on every late update, so a value read from data would not
  // last; it is only reported.
  r.RegisterComponent<LoadingBar>("LoadingBar")
      .Field("fill", &LoadingBar::fill)
      .Field("label", &LoadingBar::label)
      .ReadOnly("shown", [](const LoadingBar& b, engine::WriteContext&) {
        return engine::FloatJson(b.Shown());
      });
  r.RegisterComponent<ControlsHint>("ControlsHint")
      .Field("label", &ControlsHint::label)
      .Field("keysText", &ControlsHint::keysText)
      .Field("touchText", &ControlsHint::touchText)
      .ReadOnly("showsTouch", [](const ControlsHint& h, engine::WriteContext&) {
        return engine::Json(h.ShowsTouch());
      });
  // The picture is all that needs storing: the child elements are built from it at creation, and
  // their count serves only to name them.
  r.RegisterComponent<PixelImage>("PixelImage").Field("image", &PixelImage::image);
}

}  // namespace hopfill
