/*
 * Draws a live scene as ImGui panels and turns what the designer does there into component edits
 * and time control. Each frame Draw rebuilds the widget rectangles and the object paths, then
 * DrawComponents writes each editable field out as JSON and hands that copy to EditValue. A
 * changed copy goes to Edit, which applies it through the data loader and notes the field in
 * edited_; Save writes the noted fields and empties the list. Pausing and stepping share paused_,
 * stepping_ and timeScale_ with an end-of-frame callback that the constructor registers and the
 * destructor removes.
 */
#include "engine/inspector/inspector.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"

namespace engine::inspector {

namespace {

// Read-only fields (a board's grid of tiles) can be large: shown cut short.
constexpr std::size_t kReadOnlyShown = 160;

// Gives the first entry of an empty list its value. Float yields 0.0 rather than 0 so the JSON
// number is stored as a float; kinds without a case, such as references and files, start as null.
Json DefaultOf(FieldKind kind, const TypeInfo* enumType) {
  switch (kind) {
    case FieldKind::Bool: return false;
    case FieldKind::Int: return 0;
    case FieldKind::Float: return 0.0;
    case FieldKind::String: return "";
    case FieldKind::Enum:
      // An enumeration starts at its first listed name. With no type, or a type without values,
      // the number 0 stands in.
      return enumType && !enumType->enumValues.empty() ? Json(enumType->enumValues[0].first) : Json(0);
    case FieldKind::Vec2: return Json::array({0, 0});
    case FieldKind::Vec3:
    case FieldKind::Rotation: return Json::array({0, 0, 0});
    case FieldKind::Vec4: return Json::array({0, 0, 0, 0});
    case FieldKind::Color: return Json::array({1, 1, 1, 1});
    case FieldKind::List: return Json::array();
    case FieldKind::Record: return Json::object();
    default: return nullptr;
  }
}

// What a value of no known kind looks like it is, from its JSON.
FieldKind KindOfJson(const Json& v) {
  if (v.is_boolean()) return FieldKind::Bool;
  // The integer test must come before is_number, which is true for integers too: 3 becomes Int and
  // 3.5 falls through to Float.
  if (v.is_number_integer()) return FieldKind::Int;
  if (v.is_number()) return FieldKind::Float;
  if (v.is_string()) return FieldKind::String;
  if (v.is_object()) return FieldKind::Record;
  if (v.is_array()) {
    // all_of is true for an empty array, so the size tests below are what make [] a List. [1, 2]
    // reads as Vec2, while [1, "a"] and an array of five numbers are Lists.
    const bool numbers = std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); });
    if (numbers && v.size() == 2) return FieldKind::Vec2;
    if (numbers && v.size() == 3) return FieldKind::Vec3;
    if (numbers && v.size() == 4) return FieldKind::Vec4;
    return FieldKind::List;
  }
  return FieldKind::Other;
}

// Shows n numbers, n being 2 to 4. Missing or non-numeric entries show as 0, so [1, "x"] with n =
// 3 appears as 1, 0, 0. The JSON is left as it was until the designer drags, and is then rebuilt
// with exactly n entries.
bool DragFloats(const char* label, Json& value, int n) {
  std::array<float, 4> f{0, 0, 0, 0};
  for (int i = 0; i < n && value.is_array() && static_cast<std::size_t>(i) < value.size(); ++i) {
    if (value[static_cast<std::size_t>(i)].is_number()) f[static_cast<std::size_t>(i)] = value[static_cast<std::size_t>(i)].get<float>();
  }
  bool changed = false;
  switch (n) {
    case 2: changed = ImGui::DragFloat2(label, f.data(), 0.05f); break;
    case 3: changed = ImGui::DragFloat3(label, f.data(), 0.05f); break;
    default: changed = ImGui::DragFloat4(label, f.data(), 0.05f); break;
  }
  if (!changed) return false;
  value = Json::array();
  for (int i = 0; i < n; ++i) value.push_back(FloatJson(f[static_cast<std::size_t>(i)]));
  return true;
}

}  // namespace

Inspector::Inspector(Engine& engine, DataLoader& loader) : engine_(engine), loader_(loader) {
  timeScale_ = engine_.Time().Scale();
  // A step lets one whole frame run; at its end the game is held again.
  endOfFrame_ = engine_.AddFrameCallback(FramePhase::EndOfFrame, [this] {
    // The step ends here even if the game was resumed meanwhile; time is stopped again only when
    // the pause still holds, so resuming during a step is not undone.
    if (!stepping_) return;
    stepping_ = false;
    if (paused_) engine_.Time().SetScale(0);
  });
}

// The callback captures this, so it must be removed before the object goes away. Pending edits are
// only reported, not written.
Inspector::~Inspector() {
  engine_.RemoveFrameCallback(endOfFrame_);
  if (const int unsaved = UnsavedFields(); unsaved > 0) {
    Log::Warning("Inspector: {} edited field{} not saved (Save writes them into the scene file)",
                 unsaved, unsaved == 1 ? " was" : "s were");
  }
}

// ---- editing ----------------------------------------------------------------------------------

bool Inspector::Edit(Component& component, const std::string& field, const Json& value) {
  const TypeInfo* type = loader_.Registry().TypeOf(component);
  const std::string where =
      fmt::format("{} {}.{}", component.Object().Transform().Path(), type ? type->name : "?", field);
  try {
    // Wrapping the value as a one-field object lets the loader treat it like a field read from a
    // file. Everything after this line runs only if the value was accepted, so a refused edit is
    // never listed for saving.
    loader_.ApplyFields(component, Json{{field, value}});
  } catch (const DataError& e) {
    status_ = fmt::format("{}: {}", where, e.Message());
    Log::Warning("Inspector: {}", status_);
    return false;
  }
  engine_.NotifyAuthoringChange(component);
  // Entries are matched by the component's address, so each component has one entry and later
  // edits join it.
  auto it = std::find_if(edited_.begin(), edited_.end(),
                         [&](const auto& e) { return e.first.Get() == &component; });
  if (it == edited_.end()) {
    edited_.emplace_back(Ref<Component>(&component), std::set<std::string>{});
    it = std::prev(edited_.end());
  }
  // A set keeps each name once: dragging the same number over many frames still counts as one
  // unsaved field.
  it->second.insert(field);
  status_ = fmt::format("{} changed (not saved)", where);
  return true;
}

// Sums the field names of components that still exist: two fields on one and one on another give
// 3.
int Inspector::UnsavedFields() const {
  int n = 0;
  for (const auto& [c, fields] : edited_) {
    if (c) n += static_cast<int>(fields.size());
  }
  return n;
}

bool Inspector::Save() {
  const std::string file = loader_.ActiveSceneFile();
  if (file.empty()) {
    status_ = "The scene was not read from a data file: there is nothing to save into";
    return false;
  }
  std::vector<DataLoader::FieldsToWrite> write;
  // Only component references and field names are gathered here, because edited_ holds no values.
  for (const auto& [c, fields] : edited_) {
    if (!c) continue;  // destroyed since its edit
    write.push_back({c.Get(), std::vector<std::string>(fields.begin(), fields.end())});
  }
  // Having nothing to write counts as success, also when every edited component has since been
  // destroyed.
  if (write.empty()) {
    status_ = "Nothing edited since the last save";
    return true;
  }
  try {
    // On a DataFileError the function returns before edited_ is cleared, so the edits stay pending
    // and Save can be tried again.
    loader_.WriteBackFields(write, file);
  } catch (const DataFileError& e) {
    status_ = e.what();
    Log::Error("Inspector: {}", status_);
    return false;
  }
  edited_.clear();
  status_ = fmt::format("Saved {} (the previous version is {}.bak)", file, file);
  Log::Info("Inspector: {}", status_);
  return true;
}

// ---- time -------------------------------------------------------------------------------------

void Inspector::SetPaused(bool paused) {
  // This check protects timeScale_: a second pause would read the engine's scale of 0 and store it
  // as the one to resume with. Pausing at 2 stores 2 and sets 0; resuming sets 2 again.
  if (paused == paused_) return;
  if (paused) timeScale_ = engine_.Time().Scale();
  paused_ = paused;
  engine_.Time().SetScale(paused_ ? 0 : timeScale_);
}

// Only starts the step, by restoring the chosen scale; the end-of-frame callback sets it back to
// 0. With a chosen scale of 0 the stepped frame runs without time passing.
void Inspector::StepOneFrame() {
  if (!paused_) return;
  stepping_ = true;
  engine_.Time().SetScale(timeScale_);
}

void Inspector::SetTimeScale(float scale) {
  // Negative scales become 0. While paused the value is only stored, and takes effect at the next
  // step or resume.
  timeScale_ = std::max(scale, 0.0f);
  if (!paused_) engine_.Time().SetScale(timeScale_);
}

// ---- drawing ----------------------------------------------------------------------------------

std::optional<std::pair<std::pair<float, float>, std::pair<float, float>>> Inspector::FieldRect(
    const std::string& id) const {
  const auto it = rects_.find(id);
  if (it == rects_.end()) return std::nullopt;
  return it->second;
}

// Must be called straight after the widget, since ImGui reports the rectangle of the last item
// submitted. emplace keeps the first rectangle when an id comes twice in a frame.
void Inspector::Remember(const std::string& id) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  rects_.emplace(id, std::pair{std::pair{a.x, a.y}, std::pair{b.x, b.y}});
}

void Inspector::Draw() {
  // Cleared before the visibility check, so a Draw while hidden leaves no stale rectangles for
  // FieldRect to return.
  rects_.clear();
  if (!visible_) return;
  // Rebuilt before any widget is drawn, because EditReference offers these paths as choices. Both
  // scenes are included, so a reference can point into either.
  objectPaths_.clear();
  for (const Scene* s : {&engine_.ActiveScene(), &engine_.KeptScene()}) {
    for (const SceneObject* o : s->AllObjectsInHierarchyOrder()) {
      objectPaths_.push_back(o->Transform().Path());
    }
  }
  // Small panels in the corners at first, so the board stays in sight; they move and resize.
  const ImGuiViewport* view = ImGui::GetMainViewport();
  // The panels shrink with the view. A 1080 by 1920 work area gives 380 by 380, and one of 300 by
  // 600 gives 284 by 240; the hierarchy is further limited to 240 by 300.
  const float panelW = std::min(view->WorkSize.x - 16, 380.0f);
  const float panelH = std::min(view->WorkSize.y * 0.4f, 380.0f);
  ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + 8, view->WorkPos.y + 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(std::min(panelW, 240.0f), std::min(panelH, 300.0f)),
                           ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Hierarchy")) {
    DrawToolbar();
    ImGui::Separator();
    DrawHierarchy();
  }
  // ImGui requires End for each Begin, even when Begin returned false for a collapsed window, so
  // it stays outside the if.
  ImGui::End();

  ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + 8, view->WorkPos.y + view->WorkSize.y - panelH - 8),
                          ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(panelW, panelH), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Inspector")) {
    if (SceneObject* o = selected_.Get()) {
      DrawComponents(*o);
    } else {
      ImGui::TextDisabled("Select an object in the hierarchy");
    }
  }
  ImGui::End();
}

void Inspector::DrawToolbar() {
  if (ImGui::Button(paused_ ? "Play" : "Pause")) SetPaused(!paused_);
  ImGui::SameLine();
  ImGui::BeginDisabled(!paused_);
  if (ImGui::Button("Step")) StepOneFrame();
  ImGui::EndDisabled();
  ImGui::SameLine();
  const int unsaved = UnsavedFields();
  if (ImGui::Button(unsaved > 0 ? fmt::format("Save ({})", unsaved).c_str() : "Save")) Save();
  // While paused the engine's scale is 0, so the slider shows the stored one instead. While
  // running it follows the engine, including changes the game makes itself.
  float scale = paused_ ? timeScale_ : engine_.Time().Scale();
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::SliderFloat("##timescale", &scale, 0.0f, 4.0f, "time scale %.2f")) SetTimeScale(scale);
  ImGui::Text("frame %lld  time %.2f s", static_cast<long long>(engine_.Time().Frames()),
              engine_.Time().ScaledTime());
  // The text goes through "%s" because a message may contain percent signs, which ImGui would
  // otherwise read as format codes.
  if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
}

void Inspector::DrawHierarchy() {
  for (const Scene* s : {&engine_.ActiveScene(), &engine_.KeptScene()}) {
    const auto roots = s->RootObjects();
    if (s == &engine_.KeptScene() && roots.empty()) continue;
    ImGui::TextDisabled("%s", s->Name().c_str());
    for (SceneObject* o : roots) DrawObject(*o);
  }
}

// Draws one row and, if it is open, its children by recursion. The row's click sets selected_,
// which Draw reads for the other panel.
void Inspector::DrawObject(SceneObject& object) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (object.Transform().ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  if (!object.ActiveSelf()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The object's address is the ImGui id, so siblings with the same name keep separate open
  // states.
  const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.Name().c_str());
  if (!object.ActiveSelf()) ImGui::PopStyleColor();
  // A click on the arrow only folds or unfolds the row; it does not change the selection.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &object;
  Remember("object:" + object.Transform().Path());
  // TreeNodeEx pushes onto ImGui's stack only when it returns true, so a closed row must leave
  // before TreePop. Leaf rows count as open and do reach it.
  if (!open) return;
  for (Transform* child : object.Transform().Children()) DrawObject(child->Object());
  ImGui::TreePop();
}

void Inspector::DrawComponents(SceneObject& object) {
  ImGui::Text("%s", object.Transform().Path().c_str());
  const TypeRegistry& registry = loader_.Registry();
  WriteContext wctx(registry, &loader_.WriteResolver());
  std::set<std::string> seenTypes;
  int index = 0;
  for (const auto& owned : object.Components()) {
    Component& c = *owned;
    // The index keeps widgets apart when an object has two components of one type. Each path out
    // of the loop body, the early continue included, needs its PopID.
    ImGui::PushID(index++);
    const TypeInfo* type = registry.TypeOf(c);
    if (!type) {
      ImGui::Separator();
      ImGui::TextDisabled("%s (not registered)", typeid(c).name());
      ImGui::PopID();
      continue;
    }
    // True for the first component of this type on the object; only its fields are remembered, so
    // "Type.field" names one widget.
    const bool first = seenTypes.insert(type->name).second;
    if (ImGui::CollapsingHeader(type->name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      const void* self = type->fromComponent(&c);
      bool anyReadOnly = false;
      for (const FieldInfo& f : type->fields) {
        if (f.ReadOnly()) {
          anyReadOnly = true;
          continue;
        }
        // The value is read from the component anew each frame and the widget changes only this
        // copy. After a refused edit the next frame therefore shows the component's real value
        // again.
        Json value = f.write(self, wctx);
        ImGui::PushID(f.name.c_str());
        const bool changed = EditValue(f.name.c_str(), f.kind, f.elementKind, f.valueType, value, 0);
        if (first) Remember(type->name + "." + f.name);
        // The whole field is passed on, even when only one entry deep inside a list or record
        // changed.
        if (changed) Edit(c, f.name, value);
        ImGui::PopID();
      }
      if (anyReadOnly && ImGui::TreeNode("read only")) {
        for (const FieldInfo& f : type->fields) {
          if (!f.ReadOnly()) continue;
          std::string text = f.write(self, wctx).dump();
          if (text.size() > kReadOnlyShown) text = text.substr(0, kReadOnlyShown) + " ...";
          ImGui::TextWrapped("%s: %s", f.name.c_str(), text.c_str());
        }
        ImGui::TreePop();
      }
    }
    ImGui::PopID();
  }
}

// Offers null as "(none)" and otherwise stores the chosen object's path as a string. A value that
// is not a string is also labelled "(none)".
bool Inspector::EditReference(const char* label, Json& value) {
  const std::string current = value.is_string() ? value.get<std::string>() : std::string("(none)");
  bool changed = false;
  if (ImGui::BeginCombo(label, current.c_str())) {
    if (ImGui::Selectable("(none)", value.is_null())) {
      value = nullptr;
      changed = true;
    }
    for (const std::string& path : objectPaths_) {
      if (ImGui::Selectable(path.c_str(), path == current)) {
        value = path;
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

// Picks a widget by kind and calls itself for list entries and record members. A true result
// travels up through the nesting to DrawComponents, which then applies the field; on false the
// caller discards its copy.
bool Inspector::EditValue(const char* label, FieldKind kind, FieldKind elementKind,
                          TypeId valueType, Json& value, int depth) {
  const TypeRegistry& registry = loader_.Registry();
  if (kind == FieldKind::Other) kind = KindOfJson(value);
  switch (kind) {
    case FieldKind::Bool: {
      bool b = value.is_boolean() && value.get<bool>();
      if (!ImGui::Checkbox(label, &b)) return false;
      value = b;
      return true;
    }
    case FieldKind::Int: {
      // A fractional number is shown truncated, 2.7 as 2, but is replaced only if the designer
      // changes it.
      std::int64_t v = value.is_number() ? value.get<std::int64_t>() : 0;
      const std::int64_t step = 1;
      if (!ImGui::InputScalar(label, ImGuiDataType_S64, &v, &step)) return false;
      value = v;
      return true;
    }
    case FieldKind::Float: {
      float v = value.is_number() ? value.get<float>() : 0.0f;
      if (!ImGui::DragFloat(label, &v, 0.05f)) return false;
      value = FloatJson(v);
      return true;
    }
    case FieldKind::String:
    case FieldKind::Image:
    case FieldKind::Template:
    case FieldKind::Asset: {
      // Files are taken when Return is pressed: a half-typed name is no file yet.
      std::string s = value.is_string() ? value.get<std::string>() : std::string();
      const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue;
      if (!ImGui::InputText(label, &s, flags)) return false;
      // Clearing a file field means no file and stores null, whereas an empty String is a value of
      // its own and stays "".
      value = (s.empty() && kind != FieldKind::String) ? Json(nullptr) : Json(s);
      return true;
    }
    case FieldKind::Enum: {
      const TypeInfo* e = registry.FindById(valueType);
      std::string current = value.is_string() ? value.get<std::string>() : value.dump();
      // Without the type there are no names to offer, so the value is shown as plain text.
      if (!e) {
        ImGui::TextDisabled("%s: %s", label, current.c_str());
        return false;
      }
      bool changed = false;
      if (ImGui::BeginCombo(label, current.c_str())) {
        for (const auto& [name, number] : e->enumValues) {
          if (ImGui::Selectable(name.c_str(), name == current)) {
            // The name is stored, not its number, matching the string compared with current above.
            value = name;
            changed = true;
          }
        }
        ImGui::EndCombo();
      }
      return changed;
    }
    case FieldKind::Vec2: return DragFloats(label, value, 2);
    case FieldKind::Vec3:
    case FieldKind::Rotation: return DragFloats(label, value, 3);
    case FieldKind::Vec4: return DragFloats(label, value, 4);
    case FieldKind::Color: {
      // Missing channels keep 1, so a colour of three numbers shows as fully opaque.
      std::array<float, 4> c{1, 1, 1, 1};
      for (std::size_t i = 0; i < 4 && value.is_array() && i < value.size(); ++i) {
        if (value[i].is_number()) c[i] = value[i].get<float>();
      }
      if (!ImGui::ColorEdit4(label, c.data(), ImGuiColorEditFlags_Float)) return false;
      value = Json::array();
      // Values typed beyond the range are limited on storing: 1.5 becomes 1.
      for (float v : c) value.push_back(FloatJson(std::clamp(v, 0.0f, 1.0f)));
      return true;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: return EditReference(label, value);
    case FieldKind::List: {
      if (!value.is_array()) value = Json::array();
      if (!ImGui::TreeNode(label, "%s (%zu)", label, value.size())) return false;
      bool changed = false;
      for (std::size_t i = 0; i < value.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const std::string item = std::to_string(i);
        // An entry is passed Other as its own element kind, so the entries of a list within a list
        // are judged by their JSON. valueType is handed down unchanged for enumeration and record
        // entries.
        changed |= EditValue(item.c_str(), elementKind, FieldKind::Other, valueType, value[i], depth + 1);
        ImGui::PopID();
      }
      if (ImGui::SmallButton("+")) {
        // A new entry copies the last one, so [3, 5] becomes [3, 5, 5]. An empty list has nothing
        // to copy and takes the default of its element kind, or 0 if that kind is Other.
        value.push_back(value.empty() ? DefaultOf(elementKind == FieldKind::Other ? FieldKind::Int : elementKind,
                                                  registry.FindById(valueType))
                                      : value.back());
        changed = true;
      }
      ImGui::SameLine();
      // The button is not drawn for an empty list, so erase always has a last entry to remove.
      if (!value.empty() && ImGui::SmallButton("-")) {
        value.erase(value.size() - 1);
        changed = true;
      }
      ImGui::TreePop();
      return changed;
    }
    case FieldKind::Record: {
      if (!value.is_object()) value = Json::object();
      if (!ImGui::TreeNode(label)) return false;
      const TypeInfo* record = registry.FindById(valueType);
      bool changed = false;
      // Members are edited in place through it.value(); no keys are added or removed, which keeps
      // the iterator valid. Keys the record type does not know are drawn by the look of their
      // JSON.
      for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* f = record ? record->FindField(it.key()) : nullptr;
        ImGui::PushID(it.key().c_str());
        changed |= EditValue(it.key().c_str(), f ? f->kind : FieldKind::Other,
                             f ? f->elementKind : FieldKind::Other, f ? f->valueType : nullptr,
                             it.value(), depth + 1);
        ImGui::PopID();
      }
      ImGui::TreePop();
      return changed;
    }
    // Reached, for example, by a null of kind Other, which gives no hint of a suitable widget.
    default:
      ImGui::TextDisabled("%s: %s", label, value.dump().c_str());
      return false;
  }
}

}  // namespace engine::inspector
