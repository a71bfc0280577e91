#pragma once
// The inspector: an in-window panel (Dear ImGui) over the running game, for designers.
//
//   Hierarchy   every object of the active scene (and of the kept-alive one); click to select
//   Inspector   every registered field of the selected object's components, edited with the
//               type registry's own kinds: numbers, booleans, texts, enumerations, vectors,
//               colours, object and component references, files; lists and records unfold
//   toolbar     Pause, Step (one frame), the time scale, Save
//
// An edit goes through the data loader exactly as an edit of the scene file would (checked, then
// applied; a refused value changes nothing and shows why), and the component's OnAuthoringChange
// runs. Save writes the fields edited since the last save into the active scene's file, the old
// file kept as FILE.bak, the new one replacing it whole.
//
// Pause holds the game's time (time scale 0: scaled waits, tweens and movement stop, frames go
// on); Step lets exactly one frame run at the chosen scale.
//
// The panel knows nothing of windows: Draw() is called between ImGui::NewFrame() and
// ImGui::Render() of whatever ImGui context is current (the window's, or a test's own).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/type_registry.hpp"

namespace engine::inspector {

class Inspector {
 public:
  /// The engine and loader must outlive the inspector.
  Inspector(Engine& engine, DataLoader& loader);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  [[nodiscard]] bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  void Toggle() { visible_ = !visible_; }

  /// Draws the panels into the current ImGui frame (nothing while hidden).
  void Draw();

  void Select(SceneObject* object) { selected_ = object; }
  [[nodiscard]] SceneObject* Selected() const { return selected_.Get(); }

  /// Sets one field of a live component to `value` (its data-file form) as a file edit does, then
  /// runs its OnAuthoringChange. A refused value changes nothing: false, and Status() says why.
  bool Edit(Component& component, const std::string& field, const Json& value);
  /// Writes the fields edited since the last save into the active scene's file. False (and
  /// Status() says why) when there is no such file or it cannot be written.
  bool Save();
  /// How many fields are edited and not saved yet.
  [[nodiscard]] int UnsavedFields() const;

  void SetPaused(bool paused);
  [[nodiscard]] bool Paused() const { return paused_; }
  /// While paused: the next frame runs at the chosen time scale, the one after is held again.
  void StepOneFrame();
  /// The time scale the game runs at when not paused.
  void SetTimeScale(float scale);
  [[nodiscard]] float TimeScale() const { return timeScale_; }

  /// The last thing the inspector has to say (an edit refused, a file saved).
  [[nodiscard]] const std::string& Status() const { return status_; }

  /// Where the widget of a field was drawn in the last frame, by "Type.field" ("ScanlineFill.fill"),
  /// the first component of that type on the selected object: top-left and bottom-right in
  /// ImGui's screen coordinates. For tools and tests that drive the panel.
  [[nodiscard]] std::optional<std::pair<std::pair<float, float>, std::pair<float, float>>>
  FieldRect(const std::string& id) const;

 private:
  void DrawToolbar();
  void DrawHierarchy();
  void DrawObject(SceneObject& object);
  void DrawComponents(SceneObject& object);
  /// Draws the widget for one value; true when the designer changed `value`.
  bool EditValue(const char* label, FieldKind kind, FieldKind elementKind, TypeId valueType,
                 Json& value, int depth);
  bool EditReference(const char* label, Json& value);
  void Remember(const std::string& id);

  Engine& engine_;
  DataLoader& loader_;
  bool visible_ = false;
  Ref<SceneObject> selected_;
  bool paused_ = false;
  bool stepping_ = false;
  float timeScale_ = 1;
  int endOfFrame_ = 0;
  std::string status_;
  // Edited and not yet saved: each component with the names of its edited fields.
  std::vector<std::pair<Ref<Component>, std::set<std::string>>> edited_;
  std::map<std::string, std::pair<std::pair<float, float>, std::pair<float, float>>> rects_;
  std::vector<std::string> objectPaths_;  // this frame's, for reference pickers
};

}  // namespace engine::inspector
