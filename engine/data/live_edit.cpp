/*
 * Polls the loader's files for changes and carries the edited values over to the running engine. A
 * poll goes from the file stamps in Changed, through a comparison with the text the loader holds,
 * to TakeIn, which has the loader read the file again and passes the old and new documents to the
 * scene or asset step. Those steps compare the two documents with each other, not with the live
 * state, and send the differing component and asset fields through the loader's ApplyFields before
 * notifying the engine.
 */
#include "engine/data/live_edit.hpp"

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

namespace engine {

namespace fs = std::filesystem;

// Changed only records a file it has no stamp for, so these calls report nothing, but they let the
// first poll notice an edit made after this point.
LiveEditor::LiveEditor(DataLoader& loader, double intervalSeconds)
    : loader_(loader), interval_(intervalSeconds), lastPoll_(std::chrono::steady_clock::now()) {
  // What is already read counts as seen.
  for (const std::string& file : loader_.WatchedFiles()) (void)Changed(file);
}

LiveEditor::~LiveEditor() {
  // The callback captures this, so it must be gone before the editor is. The loader and its engine
  // must therefore still exist here.
  if (callback_) loader_.OwnerEngine().RemoveFrameCallback(callback_);
}

void LiveEditor::Install() {
  // A second call does nothing; 0 in callback_ means not installed.
  if (callback_) return;
  callback_ = loader_.OwnerEngine().AddFrameCallback(FramePhase::EndOfFrame, [this] {
    const auto now = std::chrono::steady_clock::now();
    // lastPoll_ is first set in the constructor, so the first poll comes no sooner than one
    // interval after that.
    if (std::chrono::duration<double>(now - lastPoll_).count() < interval_) return;
    lastPoll_ = now;
    (void)PollNow();
  });
}

bool LiveEditor::Changed(const std::string& file) {
  std::error_code ec;
  const std::string path = (fs::path(loader_.DataDir()) / file).string();
  Stamp now;
  now.time = fs::last_write_time(path, ec);
  if (ec) return false;  // gone for now (an editor saving in two steps): wait for it
  now.size = fs::file_size(path, ec);
  if (ec) return false;
  // The stamp is stored before the caller reads the file, so a refused edit is reported once and
  // not at each poll until the file changes again. The early returns above leave the old stamp, so
  // a file that comes back different still counts as changed.
  auto it = stamps_.find(file);
  if (it == stamps_.end()) {
    stamps_[file] = now;
    return false;
  }
  if (it->second.time == now.time && it->second.size == now.size) return false;
  it->second = now;
  return true;
}

int LiveEditor::PollNow() {
  int applied = 0;
  for (const std::string& file : loader_.WatchedFiles()) {
    if (!Changed(file)) continue;
    // The loader's own write-back is not an edit.
    // Read as the loader reads (a pipe put in a file's place must not hang the game); a file
    // that cannot be read goes on to TakeIn, which says why.
    std::string text, reason;
    const bool read = ReadRegularFile((fs::path(loader_.DataDir()) / file).string(), text, reason);
    const DataLoader::CheckedFile* known = loader_.Checked(file);
    // The same test drops a file that was saved again with identical contents.
    if (read && known && known->text == text) continue;
    if (TakeIn(file)) ++applied;
  }
  return applied;
}

bool LiveEditor::TakeIn(const std::string& file) {
  const bool active = file == loader_.ActiveSceneFile();
  DataLoader::CheckedFile old;
  try {
    // The version from before the edit is kept in a local because the comparison needs both: after
    // Reread, Checked gives the new one.
    old = loader_.Reread(file);
  } catch (const DataFileError& e) {
    ++refused_;
    Log::Error("{} (the edit is ignored)", e.what());
    return false;
  }
  const Json& now = loader_.Checked(file)->doc;
  switch (loader_.KindOf(file)) {
    case DataLoader::FileKind::Scene:
      if (active) ApplySceneEdit(file, old.doc, now);
      break;
    case DataLoader::FileKind::Asset:
      ApplyAssetEdit(file, old.doc, now);
      break;
    default:
      break;
  }
  Log::Info("{} was edited and read again", file);
  return true;
}

namespace {

// The values of `now` that differ from `before` (both JSON objects of fields).
Json ChangedFields(const Json& before, const Json& now) {
  // For example, {"a": 1, "b": 2} before and {"a": 1, "b": 3} now give {"b": 3}.
  Json out = Json::object();
  for (const auto& [key, value] : now.items()) {
    if (!before.is_object() || !before.contains(key) || before[key] != value) out[key] = value;
  }
  return out;
}

// The pointers lead into the indexed document, which must stay in place and unchanged while the
// index is used.
struct DeclIndex {
  std::map<std::string, const Json*> byPath;
  std::set<std::string> duplicates;
};

// Builds the paths by which live objects are looked up: a child "wheel" of "car" becomes
// "car/wheel". A declaration without a name takes the name in its template's document.
void IndexObjects(const DataLoader& loader, const Json& list, const std::string& parent,
                  DeclIndex& index) {
  for (const Json& decl : list) {
    std::string name;
    if (decl.contains("name")) {
      name = decl["name"].get<std::string>();
    } else if (const auto* t = loader.Checked(decl["template"].get<std::string>())) {
      name = t->doc["name"].get<std::string>();
    }
    const std::string path = parent.empty() ? name : parent + "/" + name;
    // emplace keeps the first declaration of a path; later ones only mark it as a duplicate.
    if (!index.byPath.emplace(path, &decl).second) index.duplicates.insert(path);
    if (decl.contains("children")) IndexObjects(loader, decl["children"], path, index);
  }
}

Vec3 ToVec3(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

}  // namespace

void LiveEditor::ApplySceneEdit(const std::string& file, const Json& oldDoc, const Json& newDoc) {
  DeclIndex before, now;
  IndexObjects(loader_, oldDoc["objects"], "", before);
  IndexObjects(loader_, newDoc["objects"], "", now);
  const TypeRegistry& registry = loader_.Registry();
  Scene& scene = loader_.OwnerEngine().ActiveScene();
  // Sizes alone miss a swap: going from a, b to a, c keeps the count at 2, but the loop below
  // finds no old entry for c.
  bool structural = before.byPath.size() != now.byPath.size();

  for (const auto& [path, decl] : now.byPath) {
    const auto old = before.byPath.find(path);
    // A path declared twice cannot tell which live object is meant, so none of its values are
    // applied.
    if (old == before.byPath.end() || now.duplicates.count(path)) {
      structural = true;
      continue;
    }
    SceneObject* object = scene.FindByPath(path);
    if (!object) continue;  // destroyed by the game since: nothing to change
    const Json& o = *old->second;
    const Json& n = *decl;
    // A missing flag counts as true on both sides, so writing out "active": true is no change.
    if (n.value("active", true) != o.value("active", true)) object->SetActive(n.value("active", true));
    // A position missing from the old version compares as null, so one newly added to the file is
    // applied.
    if (n.contains("position") && n["position"] != o.value("position", Json())) {
      object->Transform().SetLocalPosition(ToVec3(n["position"]));
    }
    if (n.contains("rotation") && n["rotation"] != o.value("rotation", Json())) {
      object->Transform().SetLocalEulerAngles(ToVec3(n["rotation"]));
    }
    if (n.contains("scale") && n["scale"] != o.value("scale", Json())) {
      object->Transform().SetLocalScale(ToVec3(n["scale"]));
    }

    const Json empty = Json::array();
    const Json& newComponents = n.contains("components") ? n["components"] : empty;
    const Json& oldComponents = o.contains("components") ? o["components"] : empty;
    if (newComponents.size() != oldComponents.size()) structural = true;
    // The k-th declaration of a type is the k-th live component of that type.
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < newComponents.size(); ++i) {
      const Json& nc = newComponents[i];
      const std::string type = nc["type"].get<std::string>();
      // With the types Light, Mesh, Light, the last entry gets k = 1 and is matched to the second
      // Light in the old file and on the object, wherever other types stand between them.
      const std::size_t k = seen[type]++;
      const Json* oc = nullptr;
      std::size_t ok = 0;
      for (const Json& c : oldComponents) {
        // The counter moves only when the type matches, because && stops before it otherwise.
        if (c["type"] == type && ok++ == k) {
          oc = &c;
          break;
        }
      }
      if (!oc) {
        structural = true;
        continue;
      }
      Component* live = nullptr;
      std::size_t lk = 0;
      for (const auto& c : object->Components()) {
        const TypeInfo* t = registry.TypeOf(*c);
        if (t && t->name == type && lk++ == k) {
          live = c;
          break;
        }
      }
      if (!live || !live->IsAlive()) continue;
      bool changed = false;
      if (nc.value("enabled", true) != oc->value("enabled", true)) {
        live->SetEnabled(nc.value("enabled", true));
        changed = true;
      }
      const Json fields =
          ChangedFields(oc->value("fields", Json::object()), nc.value("fields", Json::object()));
      if (!fields.empty()) {
        // The catch is inside the loop, so a refused component does not keep the others from being
        // updated.
        try {
          loader_.ApplyFields(*live, fields);
          changed = true;
        } catch (const DataError& e) {
          Log::Error("{}: {} on {} (the edit of this component is ignored)", file, e.what(), path);
        }
      }
      // One call covers both the enabled flag and the fields, so it has to come after both.
      if (changed) loader_.OwnerEngine().NotifyAuthoringChange(*live);
    }
  }
  if (structural) {
    Log::Warning("{}: objects or components were added or removed; load the scene again to see them",
                 file);
  }
}

void LiveEditor::ApplyAssetEdit(const std::string& file, const Json& oldDoc, const Json& newDoc) {
  // With no live asset for this file there is nothing to update; the loader already holds the new
  // version.
  DataAsset* asset = loader_.OwnerEngine().FindAsset(file);
  if (!asset) return;
  if (oldDoc["type"] != newDoc["type"]) {
    Log::Warning("{}: the data asset's type changed; restart to use it", file);
    return;
  }
  const Json fields =
      ChangedFields(oldDoc.value("fields", Json::object()), newDoc.value("fields", Json::object()));
  if (fields.empty()) return;
  try {
    loader_.ApplyFields(*asset, fields);
  } catch (const DataError& e) {
    Log::Error("{}: {} (the edit is ignored)", file, e.what());
    // Returning here keeps the asset from being told of a change that was refused.
    return;
  }
  loader_.OwnerEngine().NotifyAuthoringChange(*asset);
}

}  // namespace engine
