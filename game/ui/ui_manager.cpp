/*
 * Finds the interface's elements by their position in the hierarchy and ties them to the scene
 * flow. One static table pairs each child-index path with the member it fills; the file check
 * follows it through declared data, and the start hook follows it through live objects. The first
 * live manager subscribes to the win and lose events at creation. At start it resolves the
 * references, then chooses a canvas and wires buttons, both of which depend on what was resolved.
 * Clicks run free functions that hold no manager, while the events come back to the manager to
 * show a result group.
 */
#include "game/ui/ui_manager.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/level_after.hpp"
#include "game/flow/scene_system.hpp"
#include "game/save/resource.hpp"

namespace hopfill {

// ---- the paths --------------------------------------------------------------------------------

const std::vector<UIManager::Slot>& UIManager::Slots() {
  // Indices count siblings from zero: {2, 1, 2, 0} goes from gameCanvas to its third child, that
  // one's second, its third, then its first. Inserting or reordering siblings changes what a path
  // reaches, so the table has to change with the hierarchy. The kind must agree with the member's
  // type, because the file check goes by the kind and the reference setter by the member.
  static const std::vector<Slot> slots = {
      {{"logoCanvas", UiElementKind::Object, {0}}, &UIManager::logoCanvas},
      {{"loadingCanvas", UiElementKind::Object, {1}}, &UIManager::loadingCanvas},
      {{"inGameCanvas", UiElementKind::Object, {2}}, &UIManager::inGameCanvas},
      {{"nonRestrictedInGameCanvas", UiElementKind::Object, {2, 0}},
       &UIManager::nonRestrictedInGameCanvas},
      {{"levelEndBackGround", UiElementKind::Object, {2, 0, 0, 2}}, &UIManager::levelEndBackGround},
      {{"winGameBackground", UiElementKind::Object, {2, 0, 0, 0}}, &UIManager::winGameBackground},
      {{"loseGameBackfround", UiElementKind::Object, {2, 0, 0, 1}}, &UIManager::loseGameBackfround},
      {{"storeBackground", UiElementKind::Object, {2, 0, 0, 3}}, &UIManager::storeBackground},
      {{"bannerBackground", UiElementKind::Object, {2, 0, 0, 5}}, &UIManager::bannerBackground},
      {{"settingsTab", UiElementKind::Object, {2, 0, 1, 4}}, &UIManager::settingsTab},
      {{"totalCoinParentObject", UiElementKind::Object, {2, 0, 2}},
       &UIManager::totalCoinParentObject},
      {{"restrictedInGameCanvas", UiElementKind::Object, {2, 1}},
       &UIManager::restrictedInGameCanvas},
      {{"preGameParent", UiElementKind::Object, {2, 1, 0}}, &UIManager::preGameParent},
      {{"inGameParent", UiElementKind::Object, {2, 1, 1}}, &UIManager::inGameParent},
      {{"endGameParent", UiElementKind::Object, {2, 1, 2}}, &UIManager::endGameParent},
      {{"storeParent", UiElementKind::Object, {2, 1, 3}}, &UIManager::storeParent},
      {{"tutorialParent", UiElementKind::Object, {2, 1, 4}}, &UIManager::tutorialParent},
      {{"preGameTutorialParent", UiElementKind::Object, {2, 1, 0, 2}},
       &UIManager::preGameTutorialParent},
      {{"inGameProgressPrent", UiElementKind::Object, {2, 1, 1, 0}},
       &UIManager::inGameProgressPrent},
      {{"healthBarParent", UiElementKind::Object, {2, 1, 1, 1}}, &UIManager::healthBarParent},
      {{"winGameParent", UiElementKind::Object, {2, 1, 2, 0}}, &UIManager::winGameParent},
      {{"loseGameParent", UiElementKind::Object, {2, 1, 2, 1}}, &UIManager::loseGameParent},
      {{"unlockedItemBackground", UiElementKind::Object, {2, 0, 0, 4}},
       &UIManager::unlockedItemBackground},
      {{"unlockedItemParent", UiElementKind::Object, {2, 1, 2, 2, 0}},
       &UIManager::unlockedItemParent},
      {{"totalCoinText", UiElementKind::Text, {2, 0, 2, 1}}, &UIManager::totalCoinText},
      {{"levelNumberText", UiElementKind::Text, {2, 1, 5, 0, 1}}, &UIManager::levelNumberText},
      {{"storeOpenButton", UiElementKind::Button, {2, 0, 1, 0}}, &UIManager::storeOpenButton},
      {{"storeCloseButton", UiElementKind::Button, {2, 0, 1, 1}}, &UIManager::storeCloseButton},
      {{"restartButton", UiElementKind::Button, {2, 0, 1, 2}}, &UIManager::restartButton},
      {{"skipLevelButton", UiElementKind::Button, {2, 0, 1, 3}}, &UIManager::skipLevelButton},
      {{"settingsButton", UiElementKind::Button, {2, 0, 1, 4, 1}}, &UIManager::settingsButton},
      {{"startButtonFullScreen", UiElementKind::Button, {2, 1, 0, 0}},
       &UIManager::startButtonFullScreen},
      {{"startButtonSmall", UiElementKind::Button, {2, 1, 0, 1}}, &UIManager::startButtonSmall},
      {{"nexLevelButton", UiElementKind::Button, {2, 1, 2, 0, 0}}, &UIManager::nexLevelButton},
      {{"loseLevelButton", UiElementKind::Button, {2, 1, 2, 1, 0}}, &UIManager::loseLevelButton},
  };
  return slots;
}

const std::vector<UiManagerPath>& UiManagerPaths() {
  // Copied from the slots once, on first use and in table order, so code outside the class gets
  // the paths without the private member pointers.
  static const std::vector<UiManagerPath> paths = [] {
    std::vector<UiManagerPath> out;
    for (const auto& s : UIManager::Slots()) out.push_back(s.path);
    return out;
  }();
  return paths;
}

// The slash goes in only when something has been written already, so a single index has none and
// an empty path gives an empty string.
std::string UiPathText(const std::vector<int>& path) {
  std::string out;
  for (const int i : path) {
    if (!out.empty()) out += '/';
    out += std::to_string(i);
  }
  return out;
}

namespace {

const char* KindName(UiElementKind kind) {
  switch (kind) {
    case UiElementKind::Button:
      return "a Button";
    case UiElementKind::Text:
      return "a Text";
    case UiElementKind::Object:
      break;
  }
  return "an object";
}

// An object of any make-up satisfies Object. For the other kinds one matching component is enough,
// and the dynamic_cast probe also holds for types derived from Button or Text.
bool DeclaresKind(const std::vector<std::string>& types, UiElementKind kind,
                  const engine::TypeRegistry& registry) {
  if (kind == UiElementKind::Object) return true;
  for (const std::string& t : types) {
    const bool is =
        kind == UiElementKind::Button
            ? registry.ComponentIsA(
                  t, typeid(engine::Button),
                  [](engine::Component* c) { return dynamic_cast<engine::Button*>(c) != nullptr; })
            : registry.ComponentIsA(t, typeid(engine::Text), [](engine::Component* c) {
                return dynamic_cast<engine::Text*>(c) != nullptr;
              });
    if (is) return true;
  }
  return false;
}

}  // namespace

// Follows every path through the declarations, before any object has to exist. Each Fail must
// leave the function, since the lines after it dereference the result that was just tested.
void CheckUiManagerPaths(const std::string& canvasPath, engine::ReadContext& ctx) {
  engine::DataResolver* resolver = ctx.Resolver();
  // Without a resolver there are no declarations to follow, so the check is skipped rather than
  // failed.
  if (!resolver) return;
  for (const UiManagerPath& p : UiManagerPaths()) {
    std::string at = canvasPath;
    for (std::size_t depth = 0; depth < p.path.size(); ++depth) {
      std::string error;
      const auto children = resolver->DeclaredChildren(at, error);
      if (!children) {
        ctx.Fail(fmt::format("the UI manager's path {} ({}) cannot be followed: {}",
                             UiPathText(p.path), p.field, error));
      }
      const int index = p.path[depth];
      // The size is cast so the comparison stays signed. Three children allow indices 0 to 2, so
      // index 3 is refused.
      if (index >= static_cast<int>(children->size())) {
        ctx.Fail(
            fmt::format("the UI manager's path {} ({}) leads to no element: \"{}\" has {} "
                        "{}, so no child {}",
                        UiPathText(p.path), p.field, at, children->size(),
                        children->size() == 1 ? "child" : "children", index));
      }
      // The path grows by the child's declared name, not its index: if the third child of "UI" is
      // "Play", index 2 makes it "UI/Play", whose children are asked for next.
      at += "/" + (*children)[static_cast<std::size_t>(index)];
    }
    std::string error;
    const auto types = resolver->DeclaredObject(at, error);
    if (!types) {
      ctx.Fail(fmt::format("the UI manager's path {} ({}) cannot be followed: {}",
                           UiPathText(p.path), p.field, error));
    }
    if (!DeclaresKind(*types, p.kind, ctx.Registry())) {
      // Object has already passed for any declared object, so only Button and Text get here and
      // the two-way choice of name below is enough.
      ctx.Fail(
          fmt::format("the UI manager's path {} ({}) leads to \"{}\", which has no {} "
                      "component; the field needs {}",
                      UiPathText(p.path), p.field, at,
                      p.kind == UiElementKind::Button ? "Button" : "Text", KindName(p.kind)));
    }
  }
}

// ---- the three button callbacks ---------------------------------------------------------------
// They keep no state, so one of each serves every UI manager.

namespace {

// The new level is stored before the event is raised, so a listener that reads the level while the
// scene ends gets the next one.
void NextLevelAction() {
  PreferenceManager::SetCurrentLevel(LevelAfter(PreferenceManager::CurrentLevel()));
  EventManager::SceneEndEvent();
}

// Looks up the scene system at the click, not when the button is wired, so it acts on whichever
// one is registered by then.
void RestartAction() {
  if (!SceneSystem::instance) {
    engine::Log::Error("The restart button needs a scene system in the scene; nothing is reloaded");
    return;
  }
  SceneSystem::instance->RestartGame();
}

// Ends the scene without touching the stored level, unlike the next-level action.
void LoseLevelAction() { EventManager::SceneEndEvent(); }

}  // namespace

// ---- the component ----------------------------------------------------------------------------

UIManager::~UIManager() {
  // The hub outlives scenes: a manager destroyed while still enabled must not stay in its lists.
  if (subscribed_) EventSetter(false);
}

// The first live manager keeps the place. A duplicate returns before subscribing, so its
// subscribed_ stays false and neither its disable hook nor its destructor touches the event lists.
// Once the registered manager has gone with its scene the reference is absent, and the next
// scene's manager passes this test.
void UIManager::OnCreate() {
  if (instance && instance.Get() != this) {
    Object().OwnerEngine().Destroy(Object());
    return;
  }
  instance = this;
  EventSetter(true);
}

void UIManager::OnStart() {
  // A duplicate goes at the end of its first frame; it must not touch the interface before then.
  if (Object().IsDestroyQueued()) return;
  // This has to come first: the two setters after it test the members filled here and pass over
  // empty ones without a message.
  ReferenceSetter();
  CanvasSetter();
  ButtonSetter();
}

// Going through EventSetter also clears the flag, so the destructor does not unsubscribe a second
// time.
void UIManager::OnDisable() {
  if (subscribed_) EventSetter(false);
}

// Both events are added and removed together, which lets one flag stand for both. Callers keep the
// calls balanced: creation subscribes once, and the two places that unsubscribe test the flag
// first.
void UIManager::EventSetter(bool enable) {
  if (enable) {
    EventManager::OnWin.Subscribe(this, &UIManager::LevelWinUIManager);
    EventManager::OnLose.Subscribe(this, &UIManager::LevelLoseUIManager);
  } else {
    EventManager::OnWin.Unsubscribe(this, &UIManager::LevelWinUIManager);
    EventManager::OnLose.Unsubscribe(this, &UIManager::LevelLoseUIManager);
  }
  subscribed_ = enable;
}

// Needs gameCanvas to be set, since it is dereferenced untested; ReferenceSetter makes sure of
// that before its loop. The walk stops at the first missing child, but the error names the whole
// path.
engine::SceneObject* UIManager::Walk(const UiManagerPath& path) const {
  engine::Transform* at = &gameCanvas->Transform();
  for (const int index : path.path) {
    at = at->GetChild(index);
    if (!at) {
      engine::Log::Error("UIManager on {}: no element at {} ({}) under {}",
                         Object().Transform().Path(), UiPathText(path.path), path.field,
                         gameCanvas->Transform().Path());
      return nullptr;
    }
  }
  return &at->Object();
}

void UIManager::ReferenceSetter() {
  if (!gameCanvas) {
    engine::Log::Error(
        "UIManager on {}: gameCanvas is not set, so no element of the interface is "
        "found and no button is wired",
        Object().Transform().Path());
    return;
  }
  for (const Slot& s : Slots()) {
    engine::SceneObject* o = Walk(s.path);
    // The visitor is compiled for each of the three member types, and Target is what that member's
    // reference points to. Objects are stored directly, while buttons and texts are first looked
    // up as components on the object found.
    std::visit(
        [&](auto member) {
          using RefType = std::remove_reference_t<decltype(this->*member)>;
          using Target = std::remove_pointer_t<decltype(std::declval<RefType>().Get())>;
          if constexpr (std::is_same_v<Target, engine::SceneObject>) {
            this->*member = o;
          } else {
            Target* c = o ? o->GetComponent<Target>() : nullptr;
            // Walk has already logged a missing object, so only an object that lacks the component
            // is reported here.
            if (o && !c) {
              engine::Log::Error("UIManager on {}: {} at {} has no {} component",
                                 Object().Transform().Path(), o->Transform().Path(),
                                 UiPathText(s.path.path),
                                 s.path.kind == UiElementKind::Button ? "Button" : "Text");
            }
            // Assigned even after a failed lookup, so the member is empty then and later code can
            // simply test it.
            this->*member = c;
          }
        },
        s.member);
  }
}

void UIManager::CanvasSetter() {
  if (!SceneSystem::instance) {
    engine::Log::Error("UIManager on {}: no scene system is registered, so no canvas is chosen",
                       Object().Transform().Path());
    return;
  }
  // At most one flag becomes true, so the calls at the end show one canvas and hide the other two:
  // a Loading scene gives false, true, false.
  bool logo = false, loading = false, inGame = false;
  switch (SceneSystem::instance->sceneType) {
    case SceneTypes::Logo:
      logo = true;
      break;
    case SceneTypes::Loading:
      loading = true;
      break;
    case SceneTypes::Game:
      inGame = true;
      break;
    case SceneTypes::None:
    default:
      return;  // the authored visibility stays
  }
  if (logoCanvas) logoCanvas->SetActive(logo);
  if (loadingCanvas) loadingCanvas->SetActive(loading);
  if (inGameCanvas) inGameCanvas->SetActive(inGame);
}

// Clearing first leaves each of these three buttons with a single action. As this runs at start,
// actions that other components attached to the same buttons at creation are dropped. The
// remaining buttons are resolved but get no action here.
void UIManager::ButtonSetter() {
  if (nexLevelButton) {
    nexLevelButton->OnClick().RemoveAllListeners();
    nexLevelButton->OnClick().AddListener(&NextLevelAction);
  }
  if (restartButton) {
    restartButton->OnClick().RemoveAllListeners();
    restartButton->OnClick().AddListener(&RestartAction);
  }
  if (loseLevelButton) {
    loseLevelButton->OnClick().RemoveAllListeners();
    loseLevelButton->OnClick().AddListener(&LoseLevelAction);
  }
}

// The background and the panel hang in separate branches, {2, 0, 0, 0} and {2, 1, 2, 0}, so each
// is switched on by itself.
void UIManager::LevelWinUIManager() {
  if (winGameBackground) winGameBackground->SetActive(true);
  if (winGameParent) winGameParent->SetActive(true);
}

// The same for {2, 0, 0, 1} and {2, 1, 2, 1}; it leaves the win group as it is.
void UIManager::LevelLoseUIManager() {
  if (loseGameBackfround) loseGameBackfround->SetActive(true);
  if (loseGameParent) loseGameParent->SetActive(true);
}

}  // namespace hopfill
