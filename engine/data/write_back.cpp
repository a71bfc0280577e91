// Writing fields back into an authored file: a recorded route or an inspector's change is spliced
// into the file's text where the field stands, so the rest of the file stays as the designer wrote
// it, and the old file is kept beside it as FILE.bak. The only part of the loader that writes.
#include "engine/data/data_loader.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/data/json_splice.hpp"
#include "engine/io/paths.hpp"

#include "engine/data/data_loader_parts.hpp"

namespace engine {

namespace {

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    out.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// The declaration of the object at `tokens` among `objects` (scene) or under a template root.
// `nameOf` gives a declaration's name (a template instance may take its template's).
Json* FindDecl(Json& objects, const std::vector<std::string>& tokens, std::size_t from,
               const std::function<std::string(const Json&)>& nameOf) {
  Json* list = &objects;
  Json* found = nullptr;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    found = nullptr;
    if (!list->is_array()) return nullptr;
    for (Json& d : *list) {
      if (d.is_object() && nameOf(d) == tokens[i]) {
        found = &d;
        break;
      }
    }
    if (!found) return nullptr;
    if (i + 1 < tokens.size()) {
      if (!found->contains("children")) return nullptr;
      list = &(*found)["children"];
    }
  }
  return found;
}

// The reference tokens of `node` inside `root` (found by address).
bool PointerTokensInto(Json& root, const Json* node, std::vector<std::string>& tokens) {
  if (&root == node) return true;
  if (root.is_object()) {
    for (auto it = root.begin(); it != root.end(); ++it) {
      tokens.push_back(it.key());
      if (PointerTokensInto(it.value(), node, tokens)) return true;
      tokens.pop_back();
    }
  } else if (root.is_array()) {
    for (std::size_t i = 0; i < root.size(); ++i) {
      tokens.push_back(std::to_string(i));
      if (PointerTokensInto(root[i], node, tokens)) return true;
      tokens.pop_back();
    }
  }
  return false;
}

/// `value` with the keys of each object in the order of the object at the same place in `like`
/// (for an array element past the end of `like`, its last element), then the keys `like` lacks.
nlohmann::ordered_json InOrderOf(const Json& value, const nlohmann::ordered_json* like) {
  using Ordered = nlohmann::ordered_json;
  if (value.is_array()) {
    Ordered out = Ordered::array();
    const bool useLike = like && like->is_array() && !like->empty();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Ordered* item = useLike ? &(*like)[std::min(i, like->size() - 1)] : nullptr;
      out.push_back(InOrderOf(value[i], item));
    }
    return out;
  }
  if (value.is_object()) {
    Ordered out = Ordered::object();
    if (like && like->is_object()) {
      for (const auto& [key, old] : like->items()) {
        if (value.contains(key)) out[key] = InOrderOf(value[key], &old);
      }
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!out.contains(it.key())) out[it.key()] = InOrderOf(it.value(), nullptr);
    }
    return out;
  }
  return Ordered::parse(value.dump());
}

std::vector<std::string> PointerTokens(Json& root, const Json* node) {
  std::vector<std::string> tokens;
  PointerTokensInto(root, node, tokens);
  return tokens;
}

}  // namespace

void DataLoader::WriteBackComponent(const Component& component, const std::string& file) {
  const std::string path = Resolve(file);
  const std::string text = ReadText(path, file);
  const std::string out = SpliceComponent(component, file, text, nullptr);
  if (out != text) ReplaceKeepingBackup(file, path, text, out);
}

void DataLoader::WriteBackFields(const std::vector<FieldsToWrite>& components,
                                 const std::string& file) {
  const std::string path = Resolve(file);
  const std::string text = ReadText(path, file);
  std::string out = text;
  for (const FieldsToWrite& entry : components) {
    out = SpliceComponent(*entry.component, file, out, entry.fields.empty() ? nullptr : &entry.fields);
  }
  if (out != text) ReplaceKeepingBackup(file, path, text, out);
}

std::string DataLoader::SpliceComponent(const Component& component, const std::string& file,
                                        const std::string& text,
                                        const std::vector<std::string>* only) {
  const TypeInfo* type = registry_->TypeOf(component);
  if (!type) throw DataFileError(fmt::format("{}: the component's type is not registered", file));
  Json doc = ParseJsonStrict(text, file);

  // References are written as the file declared their objects (a game may have moved one out
  // of its parent since), and only the fields that differ from what the file gave are written.
  const bool fromThisFile = file == builtSceneFile_;
  std::map<const SceneObject*, std::string> paths;
  if (fromThisFile) paths = BuiltPaths();
  const void* instance = type->fromComponent(const_cast<Component*>(&component));
  Json fields = WritableFields(*type, instance, &paths);
  const Json* baseline = nullptr;
  if (fromThisFile) {
    for (const auto& [ref, values] : baselines_) {
      if (ref.Get() == &component) baseline = &values;
    }
  }
  std::vector<std::string> changed;
  if (only) {
    for (const std::string& name : *only) {
      const FieldInfo* f = type->FindField(name);
      if (!f || f->ReadOnly()) {
        throw DataFileError(fmt::format("{}: {} has no field {} that a file can hold", file,
                                        type->name, Quoted(name)));
      }
      changed.push_back(name);
    }
  } else {
    for (const FieldInfo& f : type->fields) {
      if (f.ReadOnly()) continue;
      if (baseline && baseline->contains(f.name) && (*baseline)[f.name] == fields[f.name]) continue;
      changed.push_back(f.name);
    }
  }
  if (changed.empty()) return text;  // the file already says all of it

  Json* target = nullptr;
  Json* decl = nullptr;
  bool created = false;
  if (doc.is_object() && doc.contains("type") && doc["type"] == type->name) {
    target = &doc;
  } else if (doc.is_object()) {
    const auto it = paths.find(&component.Object());
    const auto tokens = SplitPath(it != paths.end() ? it->second : component.Object().Transform().Path());
    const auto nameOf = [this](const Json& d) -> std::string {
      if (d.contains("name") && d["name"].is_string()) return d["name"].get<std::string>();
      if (d.contains("template") && d["template"].is_string()) {
        const CheckedFile* t = Checked(d["template"].get<std::string>());
        if (t && t->doc.contains("name")) return t->doc["name"].get<std::string>();
      }
      return "";
    };
    if (doc.contains("objects")) {
      decl = FindDecl(doc["objects"], tokens, 0, nameOf);
    } else if (doc.contains("name")) {
      // A template: its root stands for the live object's root, whatever that is called now.
      decl = tokens.size() == 1 ? &doc
                                : (doc.contains("children")
                                       ? FindDecl(doc["children"], tokens, 1, nameOf)
                                       : nullptr);
    }
    if (decl && (!decl->contains("components") || (*decl)["components"].is_array())) {
      // The k-th component of this type on the live object is the k-th in the file.
      std::size_t k = 0;
      for (const auto& c : component.Object().Components()) {
        if (c == &component) break;
        if (registry_->TypeOf(*c) == type) ++k;
      }
      std::size_t declared = 0;
      if (decl->contains("components")) {
        for (Json& c : (*decl)["components"]) {
          if (c.is_object() && c.contains("type") && c["type"] == type->name && declared++ == k) {
            target = &c;
            break;
          }
        }
      }
      // A template instance whose file does not change this component yet gets a change of its
      // own, so the values land in this file and not in the template shared by others.
      if (!target && decl->contains("template") && declared == k) created = true;
    }
  }
  if (!target && !created) {
    throw DataFileError(fmt::format("{}: the file has no {} component for the object {}", file,
                                    type->name, Quoted(component.Object().Transform().Path())));
  }

  // The change, made in the text: the values of fields the file has are replaced where they
  // stand; anything else re-writes the smallest part of the file that holds it.
  using Ordered = nlohmann::ordered_json;
  const Ordered before = Ordered::parse(text);
  std::vector<std::string> fieldsPointer = PointerTokens(doc, target ? target : decl);
  fieldsPointer.push_back("fields");
  const auto ordered = [&](const std::string& name) {
    // Keys in the order the file had them at the same place (a new stage of a route like the
    // stages before it); keys it did not have after them.
    std::string pointer;
    for (const std::string& t : fieldsPointer) pointer += "/" + EscapePointerToken(t);
    pointer += "/" + EscapePointerToken(name);
    const Ordered::json_pointer at(pointer);
    return InOrderOf(fields[name], !created && before.contains(at) ? &before[at] : nullptr);
  };
  const std::vector<std::string> where = PointerTokens(doc, created ? decl : target);
  std::string out = text;
  auto splice = [&out](const JsonSpan& span, const std::string& with) {
    out.replace(span.begin, span.end - span.begin, with);
  };
  if (!created) {
    std::vector<std::string> fieldsAt = where;
    fieldsAt.push_back("fields");
    bool inPlace = target->contains("fields") && (*target)["fields"].is_object();
    for (const std::string& name : changed) {
      inPlace = inPlace && (*target)["fields"].contains(name);
    }
    if (inPlace) {
      // Later spans first, so earlier offsets stay true.
      std::vector<std::pair<JsonSpan, std::string>> edits;
      for (const std::string& name : changed) {
        std::vector<std::string> at = fieldsAt;
        at.push_back(name);
        const auto span = FindJsonValue(out, at);
        if (!span) throw DataFileError(fmt::format("{}: the field {} cannot be found", file, name));
        edits.emplace_back(*span, FormatJson(ordered(name), IndentOfLine(out, span->begin)));
      }
      std::sort(edits.begin(), edits.end(),
                [](const auto& x, const auto& y) { return x.first.begin > y.first.begin; });
      for (const auto& [span, with] : edits) splice(span, with);
    } else {
      const auto span = FindJsonValue(out, where);
      if (!span) throw DataFileError(fmt::format("{}: the component cannot be found", file));
      Ordered component = Ordered::parse(out.substr(span->begin, span->end - span->begin));
      if (!component.contains("fields") || !component["fields"].is_object()) {
        component["fields"] = Ordered::object();
      }
      for (const std::string& name : changed) component["fields"][name] = ordered(name);
      splice(*span, FormatJson(component, IndentOfLine(out, span->begin)));
    }
  } else {
    Ordered entry = Ordered::object();
    entry["type"] = type->name;
    entry["fields"] = Ordered::object();
    for (const std::string& name : changed) entry["fields"][name] = ordered(name);
    std::vector<std::string> listAt = where;
    listAt.push_back("components");
    if (const auto span = FindJsonValue(out, listAt)) {
      Ordered list = Ordered::parse(out.substr(span->begin, span->end - span->begin));
      list.push_back(std::move(entry));
      splice(*span, FormatJson(list, IndentOfLine(out, span->begin)));
    } else {
      const auto at = FindJsonValue(out, where);
      if (!at) throw DataFileError(fmt::format("{}: the object cannot be found", file));
      Ordered object = Ordered::parse(out.substr(at->begin, at->end - at->begin));
      object["components"] = Ordered::array({std::move(entry)});
      splice(*at, FormatJson(object, IndentOfLine(out, at->begin)));
    }
  }
  // What the file says now is the new baseline.
  if (fromThisFile) {
    for (auto& [ref, values] : baselines_) {
      if (ref.Get() == &component) {
        for (const std::string& name : changed) values[name] = fields[name];
      }
    }
  }
  return out;
}

std::map<const SceneObject*, std::string> DataLoader::BuiltPaths() const {
  std::map<const SceneObject*, std::string> out;
  for (const auto& [ref, path] : builtPaths_) {
    if (const SceneObject* o = ref.Get()) out[o] = path;
  }
  return out;
}

Json DataLoader::WritableFields(const TypeInfo& type, const void* instance,
                                const std::map<const SceneObject*, std::string>* paths) const {
  WriteContext wctx(*registry_, writeResolver_.get());
  wctx.SetObjectPaths(paths);
  Json fields = Json::object();
  for (const FieldInfo& f : type.fields) {
    if (!f.ReadOnly()) fields[f.name] = f.write(instance, wctx);
  }
  return fields;
}

void DataLoader::ReplaceKeepingBackup(const std::string& file, const std::string& path,
                                      const std::string& oldText, Json doc) {
  ReplaceKeepingBackup(file, path, oldText, doc.dump(2) + "\n");
}

void DataLoader::ReplaceKeepingBackup(const std::string& file, const std::string& path,
                                      const std::string& oldText, const std::string& out) {
  std::string error;
  // The backup is a data file name too: a link there must not lead the write out of the folder.
  const std::string backup = Resolve(file + ".bak");
  if (!WriteFileAtomically(backup, oldText, error, 0644)) {
    throw DataFileError(fmt::format("{}.bak: the backup cannot be written: {}", file, error));
  }
  if (!WriteFileAtomically(path, out, error, 0644)) {
    throw DataFileError(fmt::format("{}: the file cannot be written: {}", file, error));
  }
  // Our own write is not an authoring edit: the watched version follows it.
  if (auto it = files_.find(file); it != files_.end()) {
    it->second.text = out;
    it->second.doc = ParseJsonStrict(out, file);
  }
}

void DataLoader::WriteBackAsset(const DataAsset& asset) {
  const TypeInfo* type = registry_->TypeOf(asset);
  const std::string& file = asset.SourceFile();
  if (!type || file.empty()) {
    throw DataFileError("a data asset without a registered type or a file cannot be written back");
  }
  const std::string path = Resolve(file);
  const std::string text = ReadText(path, file);
  Json doc = ParseJsonStrict(text, file);
  Json fields = WritableFields(*type, type->fromAsset(const_cast<DataAsset*>(&asset)));
  if (!doc.is_object()) throw DataFileError(fmt::format("{}: not a data asset file", file));
  doc["type"] = type->name;
  doc["fields"] = std::move(fields);
  ReplaceKeepingBackup(file, path, text, std::move(doc));
}

}  // namespace engine
