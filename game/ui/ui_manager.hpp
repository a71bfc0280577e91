#pragma once
// The one component that knows the shape of the game's interface: a single authored hierarchy
// under `gameCanvas` holding the logo canvas (0), the loading canvas (1) and the in-game canvas
// (2). It finds every element by its chain of child indices from `gameCanvas` (UiManagerPaths()),
// shows the canvas of the current kind of scene, wires the next-level, restart and lose buttons,
// and shows the win or lose groups when the hub announces a win or a loss.
//
// Order of its hooks:
//   creation      a second live UI manager destroys its own object (and all under it) and stops;
//                 otherwise it registers as `instance` and subscribes to OnWin and OnLose
//   before the first frame: ReferenceSetter, CanvasSetter, ButtonSetter
//   disabled      unsubscribes (being enabled again does not subscribe again)
//
// The paths are a contract with the authored hierarchy. A data file whose UI manager names a
// `gameCanvas` that lacks an element on one of them is refused when it is read, with the path
// that failed (CheckUiManagerPaths); a hierarchy built in code that lacks one gets an error line
// naming the path, and the field stays empty (an empty button is not wired).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"

namespace hopfill {

/// What the element at a UI manager path must be.
enum class UiElementKind { Object, Button, Text };

struct UiManagerPath {
  std::string_view field;  // the UIManager field it fills
  UiElementKind kind;
  std::vector<int> path;  // child indices from gameCanvas
};

/// The 35 paths, in the fields' declared order.
[[nodiscard]] const std::vector<UiManagerPath>& UiManagerPaths();
/// "2/1/0" for {2, 1, 0}.
[[nodiscard]] std::string UiPathText(const std::vector<int>& path);

/// Checks, while a data file is read, that the object declared at `canvasPath` has an element of
/// the right kind on every UI manager path; fails through `ctx` naming the first path that does
/// not. Needs a resolver that knows the file's declarations.
void CheckUiManagerPaths(const std::string& canvasPath, engine::ReadContext& ctx);

class UIManager : public engine::Component {
 public:
  ~UIManager() override;

  /// The registered UI manager; absent once it has gone with its scene.
  static inline engine::Ref<UIManager> instance;

  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  friend void RegisterUiTypes(engine::TypeRegistry& registry);
  friend const std::vector<UiManagerPath>& UiManagerPaths();

  using ObjectMember = engine::Ref<engine::SceneObject> UIManager::*;
  using ButtonMember = engine::Ref<engine::Button> UIManager::*;
  using TextMember = engine::Ref<engine::Text> UIManager::*;
  struct Slot {
    UiManagerPath path;
    std::variant<ObjectMember, ButtonMember, TextMember> member;
  };
  /// Every path with the field it fills.
  static const std::vector<Slot>& Slots();

  void EventSetter(bool enable);
  void ReferenceSetter();
  void CanvasSetter();
  void ButtonSetter();
  void LevelWinUIManager();
  void LevelLoseUIManager();
  /// The object at `path` from a set gameCanvas; null (with an error line naming the path) when
  /// the hierarchy has no such element.
  engine::SceneObject* Walk(const UiManagerPath& path) const;

  engine::Ref<engine::SceneObject> gameCanvas;     // authored: the root of every path
  engine::Ref<engine::SceneObject> innerJoystick;  // authored; not used
  engine::Ref<engine::SceneObject> outerJoystick;  // authored; not used
  engine::Ref<engine::SceneObject> logoCanvas;
  engine::Ref<engine::SceneObject> loadingCanvas;
  engine::Ref<engine::SceneObject> inGameCanvas;
  engine::Ref<engine::SceneObject> nonRestrictedInGameCanvas;
  engine::Ref<engine::SceneObject> levelEndBackGround;
  engine::Ref<engine::SceneObject> winGameBackground;
  engine::Ref<engine::SceneObject> loseGameBackfround;
  engine::Ref<engine::SceneObject> storeBackground;
  engine::Ref<engine::SceneObject> bannerBackground;
  engine::Ref<engine::SceneObject> settingsTab;
  engine::Ref<engine::SceneObject> totalCoinParentObject;
  engine::Ref<engine::SceneObject> restrictedInGameCanvas;
  engine::Ref<engine::SceneObject> preGameParent;
  engine::Ref<engine::SceneObject> inGameParent;
  engine::Ref<engine::SceneObject> endGameParent;
  engine::Ref<engine::SceneObject> storeParent;
  engine::Ref<engine::SceneObject> tutorialParent;
  engine::Ref<engine::SceneObject> preGameTutorialParent;
  engine::Ref<engine::SceneObject> inGameProgressPrent;
  engine::Ref<engine::SceneObject> healthBarParent;
  engine::Ref<engine::SceneObject> winGameParent;
  engine::Ref<engine::SceneObject> loseGameParent;
  engine::Ref<engine::SceneObject> unlockedItemBackground;
  engine::Ref<engine::SceneObject> unlockedItemParent;
  engine::Ref<engine::Text> totalCoinText;
  engine::Ref<engine::Text> levelNumberText;
  engine::Ref<engine::Button> storeOpenButton;
  engine::Ref<engine::Button> storeCloseButton;
  engine::Ref<engine::Button> restartButton;
  engine::Ref<engine::Button> skipLevelButton;
  engine::Ref<engine::Button> settingsButton;
  engine::Ref<engine::Button> startButtonFullScreen;
  engine::Ref<engine::Button> startButtonSmall;
  engine::Ref<engine::Button> nexLevelButton;
  engine::Ref<engine::Button> loseLevelButton;

  bool subscribed_ = false;
};

}  // namespace hopfill
