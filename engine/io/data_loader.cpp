/*
 * Turns JSON files under a data folder into live scenes, template instances, data assets and
 * textures, and writes changed field values back into those files. A file read here is parsed and
 * checked against the registered types before it is kept in files_; the building code then indexes
 * the kept document without testing it again. Checking a file also loads the templates it names,
 * with reading_ holding the files in progress so that a cycle is noticed. Building makes the
 * objects first and collects their component fields in a pending list, which is applied once the
 * objects exist and references can be found. BuildScene also records paths and baseline values,
 * which the write-back uses to splice only differing fields into the file's text.
 */
#include "engine/io/data_loader.hpp"

#include "engine/io/paths.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/io/json_splice.hpp"
#include "engine/io/png.hpp"
#include "engine/io/texture.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// RequireKnownKeys refuses an object declaration with a key outside this list, so a new key must
// be added here as well as read in Checker::Object and in the building code.
const char* const kObjectKeys[] = {"name",  "active",     "position", "rotation",
                                   "scale", "components", "children", "template"};
const char* const kComponentKeys[] = {"type", "enabled", "fields"};

// An empty parent means the top level: ("", "Hud") gives "Hud" and ("Hud", "Bar") gives "Hud/Bar",
// with no leading slash in either case.
std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// Goes through the JSON serializer, so quotes and control characters inside a name come out
// escaped in messages.
std::string Quoted(const std::string& s) { return Json(s).dump(); }

// Stops at the first key not in the list. Callers test that obj is an object beforehand, because
// it.key() is valid only on an object's iterator.
void RequireKnownKeys(const Json& obj, const char* const* keys, std::size_t count, ReadContext& ctx,
                      const char* what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string key = it.key();
    if (std::find_if(keys, keys + count, [&key](const char* k) { return key == k; }) !=
        keys + count)
      continue;
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(keys[i]);
    // The key joins the context's position before Fail, so the error points at the unknown key
    // itself and not at the object around it.
    ReadContext::Scope scope(ctx, key);
    ctx.Fail(fmt::format("unknown key \"{}\" in {} (expected {})", key, what, list));
  }
}

// `path` is what gets opened and `shown` is the name the messages carry, so errors speak of the
// data file as other files name it. A file larger than kMaxDataFileBytes is refused with the
// reader's own reason.
std::string ReadText(const std::string& path, const std::string& shown) {
  std::string text, reason;
  bool missing = false;
  if (!ReadRegularFile(path, text, reason, kMaxDataFileBytes, &missing)) {
    throw DataFileError(
        fmt::format("{}: {}", shown, missing ? "the file is missing or cannot be read" : reason));
  }
  return text;
}

// Undoes JoinPath: "Level/Door" gives {"Level", "Door"}. The result has at least one element,
// since an empty path gives one empty name.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The comparison includes path.size() so that a trailing slash still yields its last, empty
  // name: for "a/" the second round starts at 2, which equals the size.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    out.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

}  // namespace

// ---- what a file declares, for checking references before anything is built ---------------

struct DataLoader::Declared {
  std::map<std::string, std::vector<std::string>> components;  // object path -> component types
  std::map<std::string, int> counts;                           // object path -> objects with it
  std::map<std::string, std::vector<std::string>> children;    // object path -> child names
  std::int64_t total = 0;  // every object a build makes, those of template instances included

  // Called once for each plain object declaration. Siblings with the same name share a path, so
  // their count becomes 2 and their component types run together in one list; such a list means
  // nothing for one object, which is why DeclaredObject tests the count before handing it out.
  void Add(const std::string& path, std::vector<std::string> types) {
    ++total;
    ++counts[path];
    auto& list = components[path];
    list.insert(list.end(), types.begin(), types.end());
    AddChildOfParent(path);
  }
  // Merges a template's declarations under the path of one of its instances.
  void AddInstance(const Declared& tmpl, const std::string& rootName, const std::string& path) {
    total += tmpl.total;
    // Swaps the template's root name for the instance's path. With the root "Gate" placed at
    // "Level/Door", "Gate" becomes "Level/Door", and "Gate/Bar" becomes "Level/Door" plus "/Bar",
    // since the cut leaves the slash in place.
    const auto mapped = [&](const std::string& p) {
      return p == rootName ? path : path + p.substr(rootName.size());
    };
    for (const auto& [p, n] : tmpl.counts) {
      counts[mapped(p)] += n;
      auto& list = components[mapped(p)];
      // The lookup finds its entry because Add and AddInstance fill counts and components for the
      // same paths.
      const auto& from = tmpl.components.at(p);
      list.insert(list.end(), from.begin(), from.end());
    }
    for (const auto& [p, names] : tmpl.children) {
      if (p.empty()) continue;  // the template's root: its place comes from the instance
      auto& list = children[mapped(p)];
      list.insert(list.end(), names.begin(), names.end());
    }
    // Lists the instance under its own parent by its own name, which may differ from the
    // template's root name.
    AddChildOfParent(path);
  }

 private:
  // A path without a slash has the empty string as its parent, so children[""] holds the names of
  // the file's top-level objects.
  void AddChildOfParent(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    children[parent].push_back(slash == std::string::npos ? path : path.substr(slash + 1));
  }
};

// Answers references from the paths a file declares, with no live objects involved, while images,
// templates and assets are really loaded and so checked in their turn. With a null `declared`, a
// lookup of a declared object or its children fails with noObjectsReason. It is also the base of
// BuildResolver and serves as the loader's write resolver.
class DataLoader::CheckResolver : public DataResolver {
 public:
  CheckResolver(DataLoader& loader, const Declared* declared, const char* noObjectsReason)
      : loader_(loader), declared_(declared), noObjectsReason_(noObjectsReason) {}

  // Nothing has been built while a file is only being checked; DeclaredObject tells whether the
  // path will exist.
  SceneObject* FindObject(std::string_view) override { return nullptr; }
  // Gives the component types found at the path, or nullopt with `error` set when the path is
  // absent or shared by several objects. An object without components gives an empty list, which
  // is a success.
  std::optional<std::vector<std::string>> DeclaredObject(std::string_view path,
                                                         std::string& error) override {
    if (!declared_) {
      error = noObjectsReason_;
      return std::nullopt;
    }
    const std::string key(path);
    const auto it = declared_->counts.find(key);
    if (it == declared_->counts.end()) {
      error = fmt::format("no object at path {} in this file", Quoted(key));
      return std::nullopt;
    }
    // Two children named "Coin" under "Level" give "Level/Coin" a count of 2, and a reference to
    // it could not tell which one is meant.
    if (it->second > 1) {
      error = fmt::format("the path {} names {} objects; a reference needs a unique path",
                          Quoted(key), it->second);
      return std::nullopt;
    }
    return declared_->components.at(key);
  }
  // Runs DeclaredObject first for its errors on absent and repeated paths. An object that passes
  // but has no entry in children simply has none, so the answer is an empty list and not a
  // failure.
  std::optional<std::vector<std::string>> DeclaredChildren(std::string_view path,
                                                           std::string& error) override {
    if (!DeclaredObject(path, error)) return std::nullopt;
    const auto it = declared_->children.find(std::string(path));
    if (it == declared_->children.end()) return std::vector<std::string>{};
    return it->second;
  }
  // The exception ends here and becomes `error`, as in Template and Asset below, so the code
  // reading the field can report the failure at the field's own place in the file.
  std::shared_ptr<Texture> Image(const std::string& file, std::int64_t maxPixels,
                                 std::string& error) override {
    try {
      return loader_.LoadImage(file, maxPixels);
    } catch (const DataFileError& e) {
      error = e.what();
      return nullptr;
    }
  }
  // Loading a template checks its file, which may ask for further templates, so this call can
  // nest. A template that leads back to itself is caught by reading_ in ReadChecked.
  std::shared_ptr<const ObjectTemplate> Template(const std::string& file,
                                                 std::string& error) override {
    try {
      return loader_.LoadTemplate(file);
    } catch (const DataFileError& e) {
      error = e.what();
      return nullptr;
    }
  }
  DataAsset* Asset(const std::string& file, std::string& error) override {
    try {
      return &loader_.LoadAsset(file);
    } catch (const DataFileError& e) {
      error = e.what();
      return nullptr;
    }
  }
  // Finds the file by the texture's address, so a texture that did not come from LoadImage gives
  // an empty name.
  std::string ImageFile(const Texture& image) override {
    const auto it = loader_.imageFiles_.find(&image);
    return it == loader_.imageFiles_.end() ? "" : it->second;
  }

 protected:
  DataLoader& loader_;

 private:
  const Declared* declared_;
  const char* noObjectsReason_;
};

/// Resolves references against live objects: the scene being built or played, or the root of
/// a template being built (whose paths start with the template's own root name).
class DataLoader::BuildResolver : public CheckResolver {
 public:
  BuildResolver(DataLoader& loader, const Scene* scene, SceneObject* templateRoot,
                std::string templateRootName)
      : CheckResolver(loader, nullptr, "no objects here"),
        scene_(scene),
        root_(templateRoot),
        rootName_(std::move(templateRootName)) {}

  // With a template root, paths are read against the root name written in the file, not the live
  // object's name. For the root name "Gate", "Gate" is the root itself and "Gate/Bar" looks up
  // "Bar" below it. The slash is part of the tested prefix, so "Gatepost" is not taken for
  // something inside "Gate". Without a root the whole scene is searched.
  SceneObject* FindObject(std::string_view path) override {
    if (!root_) return scene_ ? scene_->FindByPath(path) : nullptr;
    const std::string p(path);
    if (p == rootName_) return root_;
    if (p.rfind(rootName_ + "/", 0) != 0) return nullptr;
    Transform* t = root_->Transform().Find(p.substr(rootName_.size() + 1));
    return t ? &t->Object() : nullptr;
  }

 private:
  const Scene* scene_;
  SceneObject* root_;
  std::string rootName_;
};

// ---- the loader -----------------------------------------------------------------------------

DataLoader::DataLoader(Engine& engine, const TypeRegistry& registry, std::string dataDir)
    : engine_(&engine),
      registry_(&registry),
      dataDir_(std::move(dataDir)),
      writeResolver_(std::make_unique<CheckResolver>(*this, nullptr, "")) {}

// Defined here because Declared and CheckResolver are complete types only in this file, and the
// unique_ptr members that own them need complete types to delete them.
DataLoader::~DataLoader() = default;

// The resolver knows no objects of any scene. The reference is valid as long as the loader lives.
DataResolver& DataLoader::WriteResolver() { return *writeResolver_; }

// Looks only at the text of the name and never at the disk; Resolve adds the test of where links
// lead. A ".." is refused wherever it stands, so "a/../b.json" fails although it would end inside
// the folder.
bool DataLoader::SafeRelativePath(const std::string& relative) {
  // A zero byte is refused because the system's file calls stop reading a name there, and would
  // open a shorter name than the one tested.
  if (relative.empty() || relative.find('\0') != std::string::npos) return false;
  const fs::path p(relative);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

// Turns a data file name into a path to open, or throws. The result is the plain join of folder
// and name, not the path with its links followed. The file need not exist, since write-backs also
// resolve their backup's name here.
std::string DataLoader::Resolve(const std::string& relative) const {
  if (!SafeRelativePath(relative)) {
    throw DataFileError(fmt::format(
        "{}: a data file name must be relative to the data folder and stay inside it",
        Quoted(relative)));
  }
  const fs::path path = fs::path(dataDir_) / relative;
  // A name that stays inside the folder may still reach outside it through a symbolic link (of
  // the file or of a folder on the way, also one to a file that does not exist yet, which a
  // write would make): where the links lead must be inside too. A path that cannot be followed
  // (a loop of links) is left to the read or the write, which fails on it and names it.
  std::string error;
  const auto real = RealPath(path.string(), error);
  // The data folder may itself be reached through a link, so both sides are followed before they
  // are compared.
  const auto root = RealPath(dataDir_, error);
  if (!real || !root) return path.string();
  // With the root /data/game, a real path of /data/game/a.json gives "a.json", while
  // /data/other/a.json gives "../other/a.json", whose first part shows that it left the folder. An
  // empty result means no relative form exists.
  const fs::path rel = fs::path(*real).lexically_relative(*root);
  if (rel.empty() || *rel.begin() == "..") {
    throw DataFileError(fmt::format(
        "{}: a symbolic link leads to {}, outside the data folder; a data file must stay inside it",
        relative, *real));
  }
  return path.string();
}

// Ends every call with an exception. `text` must be what the failing document was parsed from,
// because the error's JSON pointer is a place in it.
void DataLoader::Refuse(const std::string& file, const std::string& text,
                        const DataError& error) const {
  throw DataFileError(FormatDataError(file, text, error));
}

namespace {
// Lets messages show numbers as the file wrote them.
void ShowRawNumbers(ReadContext& ctx, const std::string& text) {
  // The lookup keeps a reference to `text`, so the text must outlive the context. A pointer that
  // leads to no number gives nullopt.
  ctx.SetRawNumberLookup([&text](const std::string& pointer) -> std::optional<std::string> {
    auto loc = LocateJson(text, pointer);
    if (!loc || loc->rawNumber.empty()) return std::nullopt;
    return loc->rawNumber;
  });
}
}  // namespace

// Null means that the file has not been read and checked yet.
const DataLoader::CheckedFile* DataLoader::Checked(const std::string& file) const {
  const auto it = files_.find(file);
  return it == files_.end() ? nullptr : &it->second;
}

DataLoader::FileKind DataLoader::KindOf(const std::string& file) const {
  const auto it = kinds_.find(file);
  return it == kinds_.end() ? FileKind::None : it->second;
}

// A file enters kinds_ only once its check has passed, so one that failed on its first read is not
// listed. Images and list files are not here either; FilesRead adds those.
std::vector<std::string> DataLoader::WatchedFiles() const {
  std::vector<std::string> out;
  for (const auto& [file, kind] : kinds_) out.push_back(file);
  return out;
}

// Gives paths with the data folder in front, unlike WatchedFiles. List files are entered before
// they are read, so a list that failed to parse still appears.
std::vector<std::string> DataLoader::FilesRead() const {
  std::vector<std::string> out;
  for (const std::string& file : WatchedFiles()) out.push_back((fs::path(dataDir_) / file).string());
  for (const auto& [file, image] : images_) out.push_back((fs::path(dataDir_) / file).string());
  for (const std::string& file : listsRead_) out.push_back((fs::path(dataDir_) / file).string());
  return out;
}

// ---- checking -------------------------------------------------------------------------------

/// Walks a scene or template file twice inside one read context (so every error has its JSON
/// pointer): first the objects' shape and their paths, then every component's fields, read into
/// scratch instances with references checked against the paths the file declares.
class DataLoader::Checker {
 public:
  Checker(DataLoader& loader, const std::string& text)
      : loader_(loader),
        resolver_(loader, &declared_, ""),
        ctx_(*loader.registry_, &resolver_, ReadContext::Pass::Check) {
    ShowRawNumbers(ctx_, text);
  }

  // CheckDocument uses this to report errors about the parts of the file outside its objects, so
  // that they share the same raw-number lookup.
  ReadContext& Ctx() { return ctx_; }
  // Complete once the walk with fieldsPass false has ended. The template case moves it out after
  // both walks.
  Declared& Result() { return declared_; }

  // Must run with fieldsPass false before it runs with true. The first walk fills declared_ and
  // the second only reads it, so an object early in the file can refer to one that comes later,
  // and no path is counted twice.
  void Objects(const Json& list, bool fieldsPass) {
    ReadContext::Scope scope(ctx_, "objects");
    if (!list.is_array()) ctx_.Fail("expected an array of objects, found " + ctx_.Describe(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      ReadContext::Scope item(ctx_, i);
      Object(list[i], "", false, fieldsPass);
    }
  }

  // Checks one declaration, then its children under the path it worked out. templateRoot is true
  // only for the top object of a template file; the children pass false, so they may be instances
  // of other templates.
  void Object(const Json& decl, const std::string& parentPath, bool templateRoot, bool fieldsPass) {
    if (!decl.is_object()) {
      ctx_.Fail("expected an object declaration {\"name\": ...}, found " + ctx_.Describe(decl));
    }
    RequireKnownKeys(decl, kObjectKeys, std::size(kObjectKeys), ctx_, "an object declaration");
    std::string name;
    const Declared* tmpl = nullptr;
    std::string tmplRoot;
    if (decl.contains("template")) {
      ReadContext::Scope scope(ctx_, "template");
      if (templateRoot) ctx_.Fail("a template's root object cannot be an instance of a template");
      std::string file;
      FieldCodec<std::string>::Read(decl["template"], file, ctx_);
      // The template is read and checked now if it was not before. Its failure is reported again
      // at this "template" key, so the message shows both the file that failed and the place that
      // asked for it.
      try {
        (void)loader_.LoadTemplate(file);
      } catch (const DataFileError& e) {
        ctx_.Fail(e.what());
      }
      tmpl = loader_.templateDeclared_.at(file).get();
      // A template's root always has a "name", because the root may not be an instance and any
      // other object must give one. It serves as the instance's name unless the declaration has
      // its own "name", read just below.
      tmplRoot = loader_.files_.at(file).doc["name"].get<std::string>();
      name = tmplRoot;
    }
    if (decl.contains("name")) {
      ReadContext::Scope scope(ctx_, "name");
      FieldCodec<std::string>::Read(decl["name"], name, ctx_);
      if (name.empty()) ctx_.Fail("an object's name may not be empty");
      if (name.find('/') != std::string::npos) {
        ctx_.Fail(fmt::format("{} has a '/', which separates the names of a path", Quoted(name)));
      }
    } else if (!tmpl) {
      ctx_.Fail("an object declaration needs a \"name\"");
    }
    const std::string path = JoinPath(parentPath, name);
    // The values are read only to prove that they have the right shape, then dropped.
    // ApplyDeclaration later takes them from the document with no tests of its own, so a key it
    // reads must be checked in this method.
    if (!fieldsPass) {
      if (decl.contains("active")) {
        ReadContext::Scope scope(ctx_, "active");
        bool active = true;
        FieldCodec<bool>::Read(decl["active"], active, ctx_);
      }
      for (const char* key : {"position", "rotation", "scale"}) {
        if (!decl.contains(key)) continue;
        ReadContext::Scope scope(ctx_, key);
        Vec3 v{0.0f};
        FieldCodec<Vec3>::Read(decl[key], v, ctx_);
      }
    }
    std::vector<std::string> types;
    if (decl.contains("components")) {
      ReadContext::Scope scope(ctx_, "components");
      const Json& list = decl["components"];
      if (!list.is_array()) ctx_.Fail("expected an array of components, found " + ctx_.Describe(list));
      for (std::size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(ctx_, i);
        types.push_back(Component(list[i], fieldsPass));
      }
    }
    if (!fieldsPass) {
      // Templates nest, so a few small files can ask for millions of objects: count them
      // before any is made (or any path of theirs is listed).
      const std::int64_t adds = tmpl ? tmpl->total : 1;
      if (declared_.total + adds > kMaxSceneObjects) {
        ctx_.Fail(fmt::format(
            "the file would make more than {} objects (counting those its templates make)",
            kMaxSceneObjects));
      }
      if (tmpl) {
        declared_.AddInstance(*tmpl, tmplRoot, path);
        // AddInstance has already made the entry for this path, so the instance's own component
        // types follow those of the template's root.
        auto& list = declared_.components[path];
        list.insert(list.end(), types.begin(), types.end());
      } else {
        declared_.Add(path, std::move(types));
      }
    }
    // Children of an instance are added below the objects its template made. A child with the same
    // name as one of those raises that path's count to 2, and the path can then no longer be
    // referred to.
    if (decl.contains("children")) {
      ReadContext::Scope scope(ctx_, "children");
      const Json& list = decl["children"];
      if (!list.is_array()) ctx_.Fail("expected an array of objects, found " + ctx_.Describe(list));
      for (std::size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(ctx_, i);
        Object(list[i], path, false, fieldsPass);
      }
    }
  }

 private:
  // Checks one component and returns its type name, which Object collects for the declared paths.
  std::string Component(const Json& decl, bool fieldsPass) {
    if (!decl.is_object()) {
      ctx_.Fail("expected a component {\"type\": ..., \"fields\": {...}}, found " +
                ctx_.Describe(decl));
    }
    RequireKnownKeys(decl, kComponentKeys, std::size(kComponentKeys), ctx_, "a component");
    if (!decl.contains("type")) ctx_.Fail("a component needs a \"type\"");
    std::string typeName;
    {
      ReadContext::Scope scope(ctx_, "type");
      FieldCodec<std::string>::Read(decl["type"], typeName, ctx_);
      // The registry holds data asset types as well, so finding the name is not enough: the kind
      // must match too.
      const TypeInfo* t = loader_.registry_->Find(typeName);
      if (!t || t->kind != TypeKind::Component) {
        ctx_.Fail(fmt::format("unknown component type {}", Quoted(typeName)));
      }
    }
    if (decl.contains("enabled")) {
      ReadContext::Scope scope(ctx_, "enabled");
      bool enabled = true;
      FieldCodec<bool>::Read(decl["enabled"], enabled, ctx_);
    }
    // On the second walk the fields are read into a component that is thrown away, which tests the
    // values and looks references up in declared_. The first walk only makes sure that "fields" is
    // an object, since the paths are not complete yet.
    if (fieldsPass && decl.contains("fields")) {
      const TypeInfo& t = *loader_.registry_->Find(typeName);
      auto scratch = t.makeScratchComponent();
      ReadContext::Scope scope(ctx_, "fields");
      loader_.registry_->ReadFields(t, t.fromComponent(scratch.get()), decl["fields"], ctx_);
    } else if (decl.contains("fields") && !decl["fields"].is_object()) {
      ReadContext::Scope scope(ctx_, "fields");
      ctx_.Fail(fmt::format("expected an object of {} fields, found {}", typeName,
                            ctx_.Describe(decl["fields"])));
    }
    return typeName;
  }

  DataLoader& loader_;
  // The order of these members matters: resolver_ keeps a pointer to declared_ and ctx_ one to
  // resolver_, so each is made after, and destroyed before, what it points to.
  Declared declared_;
  CheckResolver resolver_;
  ReadContext ctx_;
};

// Checks a parsed document of the given kind and leaves storing it to the caller; the exception is
// a template's declared paths, kept here for the files that use it. A DataError becomes a
// DataFileError that names the file. The caller puts the file into reading_ first, because this
// call may load others that lead back to it.
void DataLoader::CheckDocument(const std::string& file, const std::string& text, const Json& doc,
                               FileKind kind) {
  try {
    switch (kind) {
      case FileKind::Scene: {
        Checker check(*this, text);
        if (!doc.is_object()) check.Ctx().Fail("a scene file is an object {\"objects\": [...]}");
        static const char* const keys[] = {"name", "objects"};
        RequireKnownKeys(doc, keys, std::size(keys), check.Ctx(), "a scene file");
        if (doc.contains("name")) {
          ReadContext::Scope scope(check.Ctx(), "name");
          std::string name;
          FieldCodec<std::string>::Read(doc["name"], name, check.Ctx());
        }
        if (!doc.contains("objects")) check.Ctx().Fail("a scene file needs \"objects\"");
        check.Objects(doc["objects"], false);
        check.Objects(doc["objects"], true);
        break;
      }
      case FileKind::Template: {
        Checker check(*this, text);
        // The root's parent path is empty, so the paths in a template start with the root's own
        // name. AddInstance and BuildResolver rely on that.
        check.Object(doc, "", true, false);
        check.Object(doc, "", true, true);
        // Reached only after both walks have passed, so a failed check stores nothing under this
        // file.
        templateDeclared_[file] = std::make_unique<Declared>(std::move(check.Result()));
        break;
      }
      case FileKind::Asset: {
        // An asset belongs to no scene, so there is no list of declared objects, and a reference
        // to one is refused with this reason.
        CheckResolver resolver(*this, nullptr, "a data asset cannot refer to objects of a scene");
        ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Check);
        ShowRawNumbers(ctx, text);
        if (!doc.is_object()) ctx.Fail("a data asset file is an object {\"type\": ..., \"fields\": {...}}");
        static const char* const keys[] = {"type", "fields"};
        RequireKnownKeys(doc, keys, std::size(keys), ctx, "a data asset file");
        if (!doc.contains("type")) ctx.Fail("a data asset file needs a \"type\"");
        std::string typeName;
        {
          ReadContext::Scope scope(ctx, "type");
          FieldCodec<std::string>::Read(doc["type"], typeName, ctx);
          const TypeInfo* t = registry_->Find(typeName);
          if (!t || t->kind != TypeKind::Asset) {
            ctx.Fail(fmt::format("unknown data asset type {}", Quoted(typeName)));
          }
        }
        if (doc.contains("fields")) {
          const TypeInfo& t = *registry_->Find(typeName);
          // The check reads into an asset that is dropped at the end of the case; ReadAsset makes
          // the one that is kept.
          auto scratch = t.makeAsset();
          ReadContext::Scope scope(ctx, "fields");
          registry_->ReadFields(t, t.fromAsset(scratch.get()), doc["fields"], ctx);
        }
        break;
      }
      case FileKind::None:
        break;
    }
  } catch (const DataError& e) {
    Refuse(file, text, e);
  }
}

// Gives the kept version of a file, reading and checking it on the first call. A file has one kind
// for the life of the entry, so asking for the same file as another kind throws.
DataLoader::CheckedFile& DataLoader::ReadChecked(const std::string& file, FileKind kind) {
  // A file already in files_ is not read from disk again here; changes made on disk since then
  // come in through Reread.
  if (auto it = files_.find(file); it != files_.end()) {
    if (KindOf(file) != kind) {
      throw DataFileError(fmt::format("{}: the file is used both as a {} and as a {}", file,
                                      KindOf(file) == FileKind::Scene      ? "scene"
                                      : KindOf(file) == FileKind::Template ? "template"
                                                                           : "data asset",
                                      kind == FileKind::Scene      ? "scene"
                                      : kind == FileKind::Template ? "template"
                                                                   : "data asset"));
    }
    return it->second;
  }
  // If a.json uses the template b.json and b.json has an instance of a.json, reading_ holds both
  // names when a.json is asked for the second time. Without this test the checks would call each
  // other without end.
  if (reading_.count(file)) {
    throw DataFileError(
        fmt::format("{}: the file includes itself (through the files it names)", file));
  }
  const std::string path = Resolve(file);
  std::string text = ReadText(path, file);
  Json doc = ParseJsonStrict(text, file);
  reading_.insert(file);
  try {
    CheckDocument(file, text, doc, kind);
  } catch (...) {
    // A failed file must leave reading_, or the next attempt at it would be reported as including
    // itself.
    reading_.erase(file);
    throw;
  }
  reading_.erase(file);
  // Kind and content are stored together, and only after the check, so every entry made here is
  // one the building code can index without tests.
  kinds_[file] = kind;
  auto& entry = files_[file];
  entry.text = std::move(text);
  entry.doc = std::move(doc);
  return entry;
}

// ---- scenes ---------------------------------------------------------------------------------

std::vector<SceneEntry> DataLoader::LoadSceneList(const std::string& file) {
  // The whole list is read and its names tested before the first scene file is opened. The scenes
  // then load in list order, and one that fails its check ends the call with an exception.
  const std::vector<std::string> sceneFiles = ReadSceneList(file);
  std::vector<SceneEntry> entries;
  for (std::size_t i = 0; i < sceneFiles.size(); ++i) {
    SceneEntry e = LoadSceneFile(sceneFiles[i]);
    const std::string sceneFile = sceneFiles[i];
    e.build = [this, sceneFile](Engine&, Scene& scene) { BuildScene(sceneFile, scene); };
    e.steps = [this, sceneFile](Engine&, Scene& scene) { return SceneSteps(sceneFile, scene); };
    // Keyed by the scene's position in the list, starting at 0.
    sceneFiles_[static_cast<int>(i)] = sceneFile;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<std::string> DataLoader::ReadSceneList(const std::string& file) {
  // Entered before the read, so that FilesRead reports the list even when reading or parsing it
  // throws.
  listsRead_.insert(file);
  std::string text;
  const Json doc = ReadJsonFile(Resolve(file), file, &text);
  std::vector<std::string> sceneFiles;
  try {
    // The list holds only file names and no references, so the context gets no resolver.
    ReadContext ctx(*registry_, nullptr, ReadContext::Pass::Check);
    if (!doc.is_object()) ctx.Fail("a scene list is an object {\"scenes\": [\"scenes/logo.json\", ...]}");
    static const char* const keys[] = {"scenes"};
    RequireKnownKeys(doc, keys, std::size(keys), ctx, "a scene list");
    if (!doc.contains("scenes")) ctx.Fail("a scene list needs \"scenes\"");
    ReadContext::Scope scope(ctx, "scenes");
    FieldCodec<std::vector<std::string>>::Read(doc["scenes"], sceneFiles, ctx);
    if (sceneFiles.empty()) ctx.Fail("the scene list is empty");
    for (std::size_t i = 0; i < sceneFiles.size(); ++i) {
      // Tested here so that the error points at the entry in the list, such as /scenes/2, and not
      // at a later attempt to open the file.
      if (!SafeRelativePath(sceneFiles[i])) {
        ReadContext::Scope item(ctx, i);
        ctx.Fail(fmt::format("{}: a data file name must be relative to the data folder and stay inside it",
                             Quoted(sceneFiles[i])));
      }
    }
  } catch (const DataError& e) {
    Refuse(file, text, e);
  }
  return sceneFiles;
}

// The engine's list is replaced only when every scene in the new one has loaded; an exception from
// LoadSceneList leaves the old list in place.
void DataLoader::InstallSceneList(const std::string& file) {
  engine_->SetSceneList(LoadSceneList(file));
}

// Checks the file but builds nothing. A scene without a "name" takes its file's stem, so
// "scenes/logo.json" becomes "logo".
SceneEntry DataLoader::LoadSceneFile(const std::string& file) {
  const CheckedFile& checked = ReadChecked(file, FileKind::Scene);
  SceneEntry e;
  e.name = checked.doc.contains("name") ? checked.doc["name"].get<std::string>()
                                        : fs::path(file).stem().string();
  // The closures hold the loader's address and the file name, not the document. They build from
  // the version that files_ holds when they run, and must not be called after the loader is gone.
  e.build = [this, file](Engine&, Scene& scene) { BuildScene(file, scene); };
  e.steps = [this, file](Engine&, Scene& scene) { return SceneSteps(file, scene); };
  return e;
}

// Treats `text` as the content of `file` without reading or writing that file. It is checked like
// any scene and, if it passes, replaces the kept version, so later builds of this file use it as
// well.
SceneEntry DataLoader::LoadSceneText(const std::string& text, const std::string& file) {
  if (!SafeRelativePath(file)) (void)Resolve(file);  // throws the usual message
  Json doc = ParseJsonStrict(text, file);
  reading_.insert(file);
  try {
    CheckDocument(file, text, doc, FileKind::Scene);
  } catch (...) {
    reading_.erase(file);
    throw;
  }
  reading_.erase(file);
  // Must be set before LoadSceneFile below, which finds the entry in files_ and throws if its kind
  // is not Scene.
  kinds_[file] = FileKind::Scene;
  files_[file] = CheckedFile{text, std::move(doc)};
  return LoadSceneFile(file);
}

// Builds the whole scene in one call from the checked version of the file; files_.at throws if the
// file was never checked. SceneSteps makes the same objects in steps.
void DataLoader::BuildScene(const std::string& file, Scene& scene) {
  const CheckedFile& checked = files_.at(file);
  PendingFields pending;
  // All objects are made before any fields are applied, so a component can refer to an object
  // declared after it.
  for (const Json& decl : checked.doc["objects"]) BuildObject(decl, nullptr, pending);
  BuildResolver resolver(*this, &scene, nullptr, "");
  ApplyPending(pending, resolver, file);
  // Where each object stands in the file and what each component's fields were, so a write-back
  // can name objects as the file does and change only what changed.
  builtPaths_.clear();
  // Only the last scene built here has baselines. Once these lists are replaced, a write-back to
  // an earlier scene's file has nothing to compare with.
  baselines_.clear();
  for (SceneObject* o : scene.AllObjectsInHierarchyOrder()) {
    builtPaths_.emplace_back(Ref<SceneObject>(o), o->Transform().Path());
  }
  // Needs the finished list of paths: a component's reference is written as the path of its
  // object, which may stand later in the hierarchy than the component.
  const auto paths = BuiltPaths();
  for (SceneObject* o : scene.AllObjectsInHierarchyOrder()) {
    for (const auto& c : o->Components()) {
      // A component whose type is not registered has no fields the loader can write, so it gets no
      // baseline.
      if (const TypeInfo* type = registry_->TypeOf(*c)) {
        baselines_.emplace_back(Ref<Component>(c),
                                WritableFields(*type, type->fromComponent(c), &paths));
      }
    }
  }
  // The address alone would not prove that the active scene is this one, since a later scene could
  // be given the same address. ActiveSceneFile therefore compares the name and build index too.
  builtScene_ = &scene;
  builtSceneName_ = scene.Name();
  builtSceneIndex_ = scene.BuildIndex();
  builtSceneFile_ = file;
}

// The steps keep copies of the documents they read: a live edit may replace a file's checked
// version while a background load waits between frames.
struct DataLoader::BuildPlan {
  // Slot 0 belongs to a real object, so "no parent" needs a value that no slot can have.
  static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
  std::deque<Json> docs;                 // a deque: the steps hold references into it
  std::vector<SceneObject*> objects;     // by slot, filled as the steps run
  // Steps hold an index into this vector and not a reference, because PlanObject makes it grow
  // while planning and growth moves its elements.
  std::vector<PendingFields> pending;    // 0: the scene's; then one per template instance
};

// Returns the build as a list of steps that must run in order; no object exists until they do.
// Each step shares the plan, which stays alive until the last step is destroyed. The steps also
// keep a reference to `scene` and the loader's address, so both must outlive them.
SceneBuildSteps DataLoader::SceneSteps(const std::string& file, Scene& scene) {
  auto plan = std::make_shared<BuildPlan>();
  const Json& doc = plan->docs.emplace_back(files_.at(file).doc);
  plan->pending.emplace_back();
  SceneBuildSteps steps;
  for (const Json& decl : doc["objects"]) PlanObject(decl, BuildPlan::kNoParent, 0, plan, steps);
  // The last step, because the scene's own fields may refer to any object that the earlier steps
  // make.
  steps.push_back([this, plan, file, &scene] {
    BuildResolver resolver(*this, &scene, nullptr, "");
    ApplyPending(plan->pending[0], resolver, file);
    builtScene_ = &scene;
    builtSceneName_ = scene.Name();
    builtSceneIndex_ = scene.BuildIndex();
    builtSceneFile_ = file;
  });
  return steps;
}

// The steps make objects in BuildObject's order: a template instance's own objects, then its
// references and the instance's changes, then the instance's children.
std::size_t DataLoader::PlanObject(const Json& decl, std::size_t parent, std::size_t pendingList,
                                   const std::shared_ptr<BuildPlan>& plan, SceneBuildSteps& steps) {
  // The place in plan->objects where this object will stand once its step has run. Slots are given
  // out while planning, so the steps for children can name a parent that does not exist yet.
  std::size_t slot = 0;
  if (decl.contains("template")) {
    const std::string file = decl["template"].get<std::string>();
    // The step below refers to this copy. Adding more documents to the end of the deque does not
    // move it.
    const Json& tmpl = plan->docs.emplace_back(files_.at(file).doc);
    // The template's fields get a list of their own, because the paths in them start at the
    // template's root and need another resolver than the paths of the file around it.
    const std::size_t own = plan->pending.size();
    plan->pending.emplace_back();
    // Plans the template's root and everything below it first. The instance has no slot of its
    // own; it is the template root's slot.
    slot = PlanObject(tmpl, parent, own, plan, steps);
    // Runs after the template's objects exist and before the instance's children are made. The
    // template's fields are applied at once, while the instance's changes go to the outer list,
    // which is applied later. When both set the same field, the instance's value therefore stands.
    steps.push_back([this, plan, &tmpl, &decl, file, slot, own, pendingList] {
      SceneObject& root = *plan->objects[slot];
      BuildResolver resolver(*this, nullptr, &root, tmpl["name"].get<std::string>());
      ApplyPending(plan->pending[own], resolver, file);
      ApplyDeclaration(decl, root, true, plan->pending[pendingList]);
    });
  } else {
    slot = plan->objects.size();
    // Stays null until the step below runs.
    plan->objects.push_back(nullptr);
    steps.push_back([this, plan, &decl, slot, parent, pendingList] {
      Transform* under =
          parent == BuildPlan::kNoParent ? nullptr : &plan->objects[parent]->Transform();
      // The parent's step was added to the list before this one, so running in order guarantees
      // that its slot is filled.
      SceneObject& object = engine_->CreateObject(decl["name"].get<std::string>(), under);
      plan->objects[slot] = &object;
      ApplyDeclaration(decl, object, false, plan->pending[pendingList]);
    });
  }
  if (decl.contains("children")) {
    // Children belong to the file that declares them, so their fields join the same list as this
    // declaration's.
    for (const Json& child : decl["children"]) PlanObject(child, slot, pendingList, plan, steps);
  }
  return slot;
}

// Gives an empty name unless the active scene is the last one this loader built.
std::string DataLoader::ActiveSceneFile() const {
  const Scene& active = engine_->ActiveScene();
  if (&active == builtScene_ && active.Name() == builtSceneName_ &&
      active.BuildIndex() == builtSceneIndex_) {
    return builtSceneFile_;
  }
  return "";
}

// Makes one object and, through recursion, its children. For an instance the template's own fields
// are already applied when BuildTemplateInstance returns, and only the changes from this
// declaration go into `pending`.
SceneObject& DataLoader::BuildObject(const Json& decl, Transform* parent, PendingFields& pending) {
  const bool instance = decl.contains("template");
  SceneObject& object = instance ? BuildTemplateInstance(decl["template"].get<std::string>(), parent)
                                 : engine_->CreateObject(decl["name"].get<std::string>(), parent);
  ApplyDeclaration(decl, object, instance, pending);
  if (decl.contains("children")) {
    for (const Json& child : decl["children"]) BuildObject(child, &object.Transform(), pending);
  }
  return object;
}

// Sets name, active state, transform and enabled flags at once but leaves component fields to
// ApplyPending. Keys that are absent change nothing, so an instance keeps what its template set.
// The values are taken without tests, since Checker has been over them.
void DataLoader::ApplyDeclaration(const Json& decl, SceneObject& object, bool instance,
                                  PendingFields& pending) {
  if (instance && decl.contains("name")) object.SetName(decl["name"].get<std::string>());
  if (decl.contains("active")) object.SetActive(decl["active"].get<bool>());
  Transform& t = object.Transform();
  if (decl.contains("position")) {
    const Json& p = decl["position"];
    t.SetLocalPosition({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
  }
  if (decl.contains("rotation")) {
    const Json& r = decl["rotation"];
    t.SetLocalEulerAngles({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()});
  }
  if (decl.contains("scale")) {
    const Json& s = decl["scale"];
    t.SetLocalScale({s[0].get<float>(), s[1].get<float>(), s[2].get<float>()});
  }
  if (decl.contains("components")) {
    // On a template instance, a component of a type the template's root already has changes
    // that component (the first one not yet changed); any other is added.
    std::vector<Component*> taken;
    // If the template's root has two components of a type and the instance declares three, the
    // first changes the first, the second changes the second, and the third is added.
    for (const Json& c : decl["components"]) {
      const TypeInfo& type = *registry_->Find(c["type"].get<std::string>());
      Component* target = nullptr;
      if (instance) {
        for (const auto& existing : object.Components()) {
          if (registry_->TypeOf(*existing) == &type &&
              std::find(taken.begin(), taken.end(), existing) == taken.end()) {
            target = existing;
            break;
          }
        }
      }
      if (!target) target = &type.addComponent(object);
      // Added components are marked as well, or the next declaration of the same type would find
      // the one just added and change it.
      taken.push_back(target);
      if (c.contains("enabled")) target->SetEnabled(c["enabled"].get<bool>());
      // Keeps a pointer into the declaration, so the document must stay alive and unchanged until
      // ApplyPending. Steps get that from the plan's copies, direct builds from the entry in
      // files_.
      if (c.contains("fields")) pending.emplace_back(target, &c["fields"]);
    }
  }
}

// Applies the template's fields before returning, with paths looked up only below this new root.
// Two instances of one template thus each refer to their own objects.
SceneObject& DataLoader::BuildTemplateInstance(const std::string& file, Transform* parent) {
  const CheckedFile& checked = files_.at(file);
  PendingFields pending;
  SceneObject& root = BuildObject(checked.doc, parent, pending);
  BuildResolver resolver(*this, nullptr, &root, checked.doc["name"].get<std::string>());
  ApplyPending(pending, resolver, file);
  return root;
}

void DataLoader::ApplyPending(const PendingFields& pending, DataResolver& resolver,
                              const std::string& file) {
  // Goes through the components in the order they were collected. A failure is logged and ends
  // only that component's fields; the components after it are still read.
  for (const auto& [component, fields] : pending) {
    const TypeInfo* type = registry_->TypeOf(*component);
    ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Apply);
    try {
      registry_->ReadFields(*type, type->fromComponent(component), *fields, ctx);
    } catch (const DataError& e) {
      // Checked files do not get here; a reference whose object has a component of an
      // unregistered base type can.
      Log::Error("{}: {}", file, e.what());
    }
  }
}

// ---- templates, assets, images ----------------------------------------------------------------

std::shared_ptr<const ObjectTemplate> DataLoader::LoadTemplate(const std::string& file) {
  // Callers that name the same file share one template object. It stays valid after a Reread,
  // because its builder looks the document up each time it runs.
  if (auto it = templates_.find(file); it != templates_.end()) return it->second;
  const CheckedFile& checked = ReadChecked(file, FileKind::Template);
  auto t = std::make_shared<ObjectTemplate>();
  t->name = file;
  // The builder reads the file's latest checked version, so live edits reach new instances.
  // Templates must not be instantiated after their loader is gone.
  t->build = [this, file](Engine&, Scene&) -> SceneObject& {
    return BuildTemplateInstance(file, nullptr);
  };
  (void)checked;
  templates_[file] = t;
  return t;
}

// Makes a new asset from a checked document, reading the fields in the Apply pass. LoadAsset gives
// the result to the engine, while Reread uses the call only as a trial and drops it.
std::unique_ptr<DataAsset> DataLoader::ReadAsset(const std::string& file,
                                                 const CheckedFile& checked) {
  const TypeInfo& type = *registry_->Find(checked.doc["type"].get<std::string>());
  auto asset = type.makeAsset();
  if (checked.doc.contains("fields")) {
    CheckResolver resolver(*this, nullptr, "a data asset cannot refer to objects of a scene");
    ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Apply);
    ShowRawNumbers(ctx, checked.text);
    ReadContext::Scope scope(ctx, "fields");
    try {
      registry_->ReadFields(type, type.fromAsset(asset.get()), checked.doc["fields"], ctx);
    } catch (const DataError& e) {
      Refuse(file, checked.text, e);
    }
  }
  // WriteBackAsset takes the file to write from here.
  asset->SetSourceFile(file);
  return asset;
}

// There is one live asset per file: the engine is asked first, and a new asset is handed to it
// under the file's name, so repeated calls return the same object.
DataAsset& DataLoader::LoadAsset(const std::string& file) {
  if (DataAsset* existing = engine_->FindAsset(file)) return *existing;
  const CheckedFile& checked = ReadChecked(file, FileKind::Asset);
  return engine_->AddAsset(file, ReadAsset(file, checked));
}

void DataLoader::LoadAllAssets() {
  for (const std::string& f : AssetFiles()) (void)LoadAsset(f);
}

// An assets.json in the data folder decides alone: files it does not name are not listed. Without
// it, every .json file under the assets folder counts. If that folder is absent too, the list is
// empty, which is not an error.
std::vector<std::string> DataLoader::AssetFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  const std::string index = "assets.json";
  if (fs::exists(fs::path(dataDir_) / index, ec)) {
    listsRead_.insert(index);
    std::string text;
    const Json doc = ReadJsonFile(Resolve(index), index, &text);
    try {
      ReadContext ctx(*registry_, nullptr, ReadContext::Pass::Check);
      ShowRawNumbers(ctx, text);
      if (!doc.is_object()) ctx.Fail("an asset index is an object {\"assets\": [\"assets/coins.json\", ...]}");
      static const char* const keys[] = {"assets"};
      RequireKnownKeys(doc, keys, std::size(keys), ctx, "an asset index");
      if (!doc.contains("assets")) ctx.Fail("an asset index needs \"assets\"");
      ReadContext::Scope scope(ctx, "assets");
      FieldCodec<std::vector<std::string>>::Read(doc["assets"], files, ctx);
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (!SafeRelativePath(files[i])) {
          ReadContext::Scope item(ctx, i);
          ctx.Fail(fmt::format(
              "{}: a data file name must be relative to the data folder and stay inside it",
              Quoted(files[i])));
        }
      }
    } catch (const DataError& e) {
      Refuse(index, text, e);
    }
  } else {
    const fs::path dir = fs::path(dataDir_) / "assets";
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        // Names are given relative to the data folder with forward slashes, such as
        // "assets/coins.json", the form in which an index writes them.
        files.push_back(fs::relative(entry.path(), dataDir_).generic_string());
      }
    }
    if (ec) throw DataFileError(fmt::format("assets: the folder cannot be listed: {}", ec.message()));
    // Folders are listed in no defined order, so sorting makes the loading order the same on each
    // run. The names from an index keep the index's order.
    std::sort(files.begin(), files.end());
  }
  return files;
}

// Reads a PNG once and shares the texture between all uses. A limit that is zero, negative or
// above kMaxImagePixels becomes kMaxImagePixels.
std::shared_ptr<Texture> DataLoader::LoadImage(const std::string& file, std::int64_t maxPixels) {
  if (maxPixels <= 0 || maxPixels > kMaxImagePixels) maxPixels = kMaxImagePixels;
  if (auto it = images_.find(file); it != images_.end()) {
    // Read before for a use that allows more: this one's limit still holds.
    const Texture& image = *it->second;
    // The width is widened before the product: 50000 by 50000 is 2,500,000,000 pixels, more than a
    // 32-bit int can hold.
    if (std::int64_t{image.Width()} * image.Height() > maxPixels) {
      throw DataFileError(fmt::format("the image {} cannot be read: {}", Quoted(file),
                                      PixelLimitText(image.Width(), image.Height(), maxPixels)));
    }
    return it->second;
  }
  const std::string path = Resolve(file);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw DataFileError(fmt::format("no image file {}", Quoted(file)));
  std::shared_ptr<Texture> image;
  try {
    image = std::make_shared<Texture>(LoadPng(path, maxPixels));
  } catch (const ImageError& e) {
    throw DataFileError(fmt::format("the image {} cannot be read: {}", Quoted(file), e.Reason()));
  }
  images_[file] = image;
  // The address is a sound key because images_ keeps the texture alive, so no other texture can
  // get the same address while the entry stands.
  imageFiles_[image.get()] = file;
  return image;
}

// ---- live values ------------------------------------------------------------------------------

void DataLoader::ApplyChecked(const TypeInfo& type, void* live, void* scratch, const Json& fields) {
  // References in the values are paths in the active scene, whichever file the component or asset
  // came from.
  BuildResolver resolver(*this, &engine_->ActiveScene(), nullptr, "");
  // A dry run into a scratch instance first, so a value that fails leaves the live one whole.
  {
    ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Apply);
    registry_->ReadFields(type, scratch, fields, ctx);
  }
  ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Apply);
  registry_->ReadFields(type, live, fields, ctx);
}

// Errors leave as DataError with the JSON pointer into `fields`; there is no file to name here, so
// they are not turned into DataFileError.
void DataLoader::ApplyFields(Component& component, const Json& fields) {
  const TypeInfo* type = registry_->TypeOf(component);
  if (!type) throw DataError("", "the component's type is not registered");
  auto scratch = type->makeScratchComponent();
  ApplyChecked(*type, type->fromComponent(&component), type->fromComponent(scratch.get()), fields);
}

void DataLoader::ApplyFields(DataAsset& asset, const Json& fields) {
  const TypeInfo* type = registry_->TypeOf(asset);
  if (!type) throw DataError("", "the data asset's type is not registered");
  auto scratch = type->makeAsset();
  ApplyChecked(*type, type->fromAsset(&asset), type->fromAsset(scratch.get()), fields);
}

// Takes in a changed file and returns the version it replaces. Live objects are not touched. If
// reading, parsing or checking fails, the exception leaves the old version in use.
DataLoader::CheckedFile DataLoader::Reread(const std::string& file) {
  const FileKind kind = KindOf(file);
  if (kind == FileKind::None) throw DataFileError(fmt::format("{}: the file was never read", file));
  std::string text = ReadText(Resolve(file), file);
  Json doc = ParseJsonStrict(text, file);
  std::unique_ptr<Declared> oldDeclared;
  // Set aside because the check of a template stores new declared paths under the same key. On
  // failure it is put back, so that paths and document keep matching.
  if (kind == FileKind::Template) oldDeclared = std::move(templateDeclared_[file]);
  reading_.insert(file);
  try {
    CheckDocument(file, text, doc, kind);
    // Assets get a trial read in the Apply pass as well, so a value that only fails there is found
    // before the old version is replaced. The asset made for it is dropped.
    if (kind == FileKind::Asset) {
      CheckedFile probe{text, doc};
      (void)ReadAsset(file, probe);
    }
  } catch (...) {
    reading_.erase(file);
    if (oldDeclared) templateDeclared_[file] = std::move(oldDeclared);
    throw;
  }
  reading_.erase(file);
  CheckedFile old = std::move(files_[file]);
  files_[file] = CheckedFile{std::move(text), std::move(doc)};
  return old;
}

// ---- writing back -------------------------------------------------------------------------------

namespace {

// The declaration of the object at `tokens` among `objects` (scene) or under a template root.
// `nameOf` gives a declaration's name (a template instance may take its template's).
Json* FindDecl(Json& objects, const std::vector<std::string>& tokens, std::size_t from,
               const std::function<std::string(const Json&)>& nameOf) {
  Json* list = &objects;
  Json* found = nullptr;
  // `from` skips names already matched: in a template file the root is tokens[0], so the search
  // among its children starts at 1. Where siblings share a name, the first one wins. An object
  // that a template made below its instance has no declaration in this file, and the result is
  // null.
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
    // Only a name with more names after it needs children; the last one ends the search.
    if (i + 1 < tokens.size()) {
      if (!found->contains("children")) return nullptr;
      list = &(*found)["children"];
    }
  }
  return found;
}

// The reference tokens of `node` inside `root` (found by address).
bool PointerTokensInto(Json& root, const Json* node, std::vector<std::string>& tokens) {
  // Compares addresses and not values, so a twin of the node elsewhere in the document is not
  // mistaken for it. On success `tokens` holds the way to the node; each failed branch takes its
  // token off again.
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
      // With two elements in `like` and three in `value`, the element at index 2 takes the key
      // order of index min(2, 1) = 1.
      const Ordered* item = useLike ? &(*like)[std::min(i, like->size() - 1)] : nullptr;
      out.push_back(InOrderOf(value[i], item));
    }
    return out;
  }
  if (value.is_object()) {
    Ordered out = Ordered::object();
    if (like && like->is_object()) {
      for (const auto& [key, old] : like->items()) {
        // A key that `value` no longer has is left out, so `like` gives only the order and never
        // content.
        if (value.contains(key)) out[key] = InOrderOf(value[key], &old);
      }
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!out.contains(it.key())) out[it.key()] = InOrderOf(it.value(), nullptr);
    }
    return out;
  }
  // The two JSON types differ, so a plain value crosses over through its text.
  return Ordered::parse(value.dump());
}

// Gives, for example, {"objects", "0", "components", "2"}. An empty result stands for the document
// itself.
std::vector<std::string> PointerTokens(Json& root, const Json* node) {
  std::vector<std::string> tokens;
  PointerTokensInto(root, node, tokens);
  return tokens;
}

}  // namespace

// Starts from the text now on disk and not the kept version, so edits made by hand since the last
// read survive. When nothing changed, nothing is written and the backup stays as it was.
void DataLoader::WriteBackComponent(const Component& component, const std::string& file) {
  const std::string path = Resolve(file);
  const std::string text = ReadText(path, file);
  const std::string out = SpliceComponent(component, file, text, nullptr);
  if (out != text) ReplaceKeepingBackup(file, path, text, out);
}

// Each splice works on the text left by the one before, and the file is written once at the end.
// If one entry fails, none reaches the file. An entry without field names means all of that
// component's changed fields.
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

// Returns `text` with the component's values put in and leaves writing it to the caller. It
// settles which fields to write, finds the component's declaration by object path, type and
// position, then edits the smallest stretch of text it can. With `only`, the named fields are
// written even if they equal the baseline.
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
      // If the file gave a speed of 2 and the component now has 3, only "speed" is collected. A
      // component without a baseline, such as one added while the game runs, has all its writable
      // fields collected.
      if (baseline && baseline->contains(f.name) && (*baseline)[f.name] == fields[f.name]) continue;
      changed.push_back(f.name);
    }
  }
  if (changed.empty()) return text;  // the file already says all of it

  Json* target = nullptr;
  Json* decl = nullptr;
  bool created = false;
  // A document whose top level names this type holds the fields directly, so no object has to be
  // looked up.
  if (doc.is_object() && doc.contains("type") && doc["type"] == type->name) {
    target = &doc;
  } else if (doc.is_object()) {
    const auto it = paths.find(&component.Object());
    const auto tokens = SplitPath(it != paths.end() ? it->second : component.Object().Transform().Path());
    // An instance without its own "name" goes by its template's, the same rule the builder
    // follows. The empty string means that no name was found; checked files have no object named
    // that.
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
      // On an object with the components Sound, Light, Sound, the last one has k = 1, since one
      // other of its type comes before it.
      for (const auto& c : component.Object().Components()) {
        if (c == &component) break;
        if (registry_->TypeOf(*c) == type) ++k;
      }
      std::size_t declared = 0;
      if (decl->contains("components")) {
        for (Json& c : (*decl)["components"]) {
          // The counter rises only on entries of the right type, because the tests before it fail
          // first on others. For k = 1 the first match compares 0 and the second compares 1 and is
          // taken. If none fits, `declared` ends as the number of entries of this type.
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
  // Parsed into the type that keeps keys in file order, which the rewritten parts then copy.
  const Ordered before = Ordered::parse(text);
  std::vector<std::string> fieldsPointer = PointerTokens(doc, target ? target : decl);
  fieldsPointer.push_back("fields");
  const auto ordered = [&](const std::string& name) {
    // Keys in the order the file had them at the same place (a new stage of a route like the
    // stages before it); keys it did not have after them.
    std::string pointer;
    // Key names are escaped because a slash or tilde inside one has a meaning of its own in a JSON
    // pointer.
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
    // One changed field that the file lacks is enough to give up editing in place, since it has no
    // value whose text could be replaced; the whole component is then written anew.
    for (const std::string& name : changed) {
      inPlace = inPlace && (*target)["fields"].contains(name);
    }
    if (inPlace) {
      // Later spans first, so earlier offsets stay true.
      std::vector<std::pair<JsonSpan, std::string>> edits;
      for (const std::string& name : changed) {
        std::vector<std::string> at = fieldsAt;
        at.push_back(name);
        // Every span is measured in the still unchanged text; the replacements start only after
        // all of them are known. The fields are siblings, so their spans do not overlap.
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
      // Parsed from the text as it stands, so the component's other keys keep their order and
      // values, and text outside this component stays untouched.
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
    // The entry goes to the end of the list, behind any earlier entries of the same type, which
    // gives it the position k that was tested above. Without a list, the whole object is written
    // again with one.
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
        // Only the written names move on, so another write-back without a new change finds nothing
        // to do for them.
        for (const std::string& name : changed) values[name] = fields[name];
      }
    }
  }
  return out;
}

// Gives the paths as they were when the scene was built, whatever has been moved or renamed since.
// Objects destroyed in the meantime are left out. The keys are plain pointers, so the map is for
// use at once and not for keeping.
std::map<const SceneObject*, std::string> DataLoader::BuiltPaths() const {
  std::map<const SceneObject*, std::string> out;
  for (const auto& [ref, path] : builtPaths_) {
    if (const SceneObject* o = ref.Get()) out[o] = path;
  }
  return out;
}

// Baselines and live values both come from here, so they have the same form and can be compared
// with ==. Read-only fields are left out because a file cannot hold them.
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

// For callers that changed the parsed document and not its text: the whole file is written anew,
// indented by two spaces and ending in a newline.
void DataLoader::ReplaceKeepingBackup(const std::string& file, const std::string& path,
                                      const std::string& oldText, Json doc) {
  ReplaceKeepingBackup(file, path, oldText, doc.dump(2) + "\n");
}

void DataLoader::ReplaceKeepingBackup(const std::string& file, const std::string& path,
                                      const std::string& oldText, const std::string& out) {
  std::string error;
  // The backup is a data file name too: a link there must not lead the write out of the folder.
  const std::string backup = Resolve(file + ".bak");
  // The backup goes first, so if it fails the file has not been touched, and if the second write
  // fails the old text exists in both places. Each write replaces the backup before it, so it
  // holds just the previous version.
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

// Writes all writable fields of the asset and not only the changed ones, and writes the file even
// if nothing differs. Keys other than "type" and "fields" stay as the file has them.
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
  // Tested before the assignments below, which can only set a key on an object.
  if (!doc.is_object()) throw DataFileError(fmt::format("{}: not a data asset file", file));
  doc["type"] = type->name;
  doc["fields"] = std::move(fields);
  ReplaceKeepingBackup(file, path, text, std::move(doc));
}

}  // namespace engine
