// Reading and checking a document: a scene, template or data asset file is read whole, parsed
// strictly and checked against the registry (shapes, field values, references to the objects it
// declares) before anything is built from it. Nothing here makes an object or writes a file.
#include "engine/data/data_loader.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/data_loader_parts.hpp"

namespace engine {

namespace {

// ReadChecked is the way in: it hands back a file already accepted, or resolves, reads and parses
// it, has CheckDocument check it and records it only once that succeeds. Scenes and templates get
// a Checker, whose first walk fills a Declared with object paths and whose second walk reads
// component fields against it, while an asset is checked directly and may not refer to objects.
// Meeting a "template" key loads that file in the middle of the walk, so checks nest, and the
// shared reading_ set stops files that include each other. Errors found inside a document carry a
// JSON pointer, and Refuse turns them into one DataFileError.
const char* const kObjectKeys[] = {"name",  "active",     "position", "rotation",
                                   "scale", "components", "children", "template"};
const char* const kComponentKeys[] = {"type", "enabled", "fields"};

}  // namespace

/// Walks a scene or template file twice inside one read context (so every error has its JSON
/// pointer): first the objects' shape and their paths, then every component's fields, read into
/// scratch instances with references checked against the paths the file declares.
class DataLoader::Checker {
 public:
  // The resolver keeps a pointer to declared_, and the lookup for raw numbers keeps a reference to
  // `text`, so the text must outlive the Checker. The resolver's reason string stays empty because
  // it is used only when there is no Declared.
  Checker(DataLoader& loader, const std::string& text)
      : loader_(loader),
        resolver_(loader, &declared_, ""),
        ctx_(*loader.registry_, &resolver_, ReadContext::Pass::Check) {
    ShowRawNumbers(ctx_, text);
  }

  ReadContext& Ctx() { return ctx_; }
  // A template's declarations are moved out through this, which empties what the resolver looks
  // in, so it has to come after both walks.
  Declared& Result() { return declared_; }

  // Call it with `fieldsPass` false first, then true: the second walk adds no paths and relies on
  // those the first one collected.
  void Objects(const Json& list, bool fieldsPass) {
    ReadContext::Scope scope(ctx_, "objects");
    if (!list.is_array()) ctx_.Fail("expected an array of objects, found " + ctx_.Describe(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      ReadContext::Scope item(ctx_, i);
      Object(list[i], "", false, fieldsPass);
    }
  }

  // Handles one declaration, then its children by recursion. Both walks work out the name and path
  // again, but only the first checks the plain values, counts objects and records paths.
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
      // Only the root is barred. Children are walked with `templateRoot` false, so a template may
      // hold instances of other templates.
      if (templateRoot) ctx_.Fail("a template's root object cannot be an instance of a template");
      std::string file;
      FieldCodec<std::string>::Read(decl["template"], file, ctx_);
      try {
        (void)loader_.LoadTemplate(file);
      } catch (const DataFileError& e) {
        // Failing again through the context puts the error at the "template" key of this file,
        // with the template's own message inside it.
        ctx_.Fail(e.what());
      }
      tmpl = loader_.templateDeclared_.at(file).get();
      // The name is sure to be there: a template's root cannot itself be an instance, so its check
      // demanded a "name".
      tmplRoot = loader_.files_.at(file).doc["name"].get<std::string>();
      // An instance without a name of its own takes the template root's. With a root called
      // "Enemy", an instance under "Level" gets the path "Level/Enemy", or "Level/Boss" if it says
      // "name": "Boss".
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
    // These values cannot refer to other objects, so one walk is enough. They are read into locals
    // and dropped; only the errors matter.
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
        // Both walks go through here, but the collected types are used only in the first; in the
        // second the call is made for its field checks.
        types.push_back(Component(list[i], fieldsPass));
      }
    }
    if (!fieldsPass) {
      // Templates nest, so a few small files can ask for millions of objects: count them
      // before any is made (or any path of theirs is listed).
      const std::int64_t adds = tmpl ? tmpl->total : 1;
      // Exactly the limit is still accepted: 99990 objects plus a template of 10 pass, plus a
      // template of 11 fail. A template's own total went through this same test, so the sum stays
      // far from overflowing.
      if (declared_.total + adds > kMaxSceneObjects) {
        ctx_.Fail(fmt::format(
            "the file would make more than {} objects (counting those its templates make)",
            kMaxSceneObjects));
      }
      if (tmpl) {
        // The template's paths are moved under the instance, so "Enemy/Gun" becomes
        // "Level/Boss/Gun". Components the instance declares itself then follow those of the
        // template's root in the same list.
        declared_.AddInstance(*tmpl, tmplRoot, path);
        auto& list = declared_.components[path];
        list.insert(list.end(), types.begin(), types.end());
      } else {
        // Two objects may share a path. That only raises its count, and the resolver refuses the
        // path if a reference names it.
        declared_.Add(path, std::move(types));
      }
    }
    // On an instance, these children come in addition to the ones its template brings, under the
    // same path.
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
  // Returns the component's type name, which the first walk records so that references can be
  // checked against it.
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
      const TypeInfo* t = loader_.registry_->Find(typeName);
      // The registry holds asset types too, so finding the name is not enough; the kind must match
      // as well.
      if (!t || t->kind != TypeKind::Component) {
        ctx_.Fail(fmt::format("unknown component type {}", Quoted(typeName)));
      }
    }
    if (decl.contains("enabled")) {
      ReadContext::Scope scope(ctx_, "enabled");
      bool enabled = true;
      FieldCodec<bool>::Read(decl["enabled"], enabled, ctx_);
    }
    if (fieldsPass && decl.contains("fields")) {
      const TypeInfo& t = *loader_.registry_->Find(typeName);
      // The values land in a throwaway instance, so no live component is touched, whether the
      // fields are right or wrong.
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
  // Declaration order matters: members are constructed in this order, and resolver_ takes the
  // address of declared_ as ctx_ takes that of resolver_.
  Declared declared_;
  CheckResolver resolver_;
  ReadContext ctx_;
};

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
        // The first walk has to finish before this one starts, so that a component in the first
        // object can refer to an object declared last.
        check.Objects(doc["objects"], true);
        break;
      }
      case FileKind::Template: {
        Checker check(*this, text);
        // The document is itself the root object, with no parent, so paths in a template start
        // with the root's own name.
        check.Object(doc, "", true, false);
        check.Object(doc, "", true, true);
        // This outlives the check: files that instantiate the template take its paths and object
        // total from here. It is stored only after both walks succeed.
        templateDeclared_[file] = std::make_unique<Declared>(std::move(check.Result()));
        break;
      }
      case FileKind::Asset: {
        // With no Declared, a reference to an object fails with this reason.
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

// The returned reference stays valid while other files are added, because a std::map does not move
// its entries.
DataLoader::CheckedFile& DataLoader::ReadChecked(const std::string& file, FileKind kind) {
  if (auto it = files_.find(file); it != files_.end()) {
    // A file keeps the kind it was first accepted as, since its document was checked for that
    // shape alone.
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
  // A file still being checked is not in files_ yet, so it gets this far. If a.json names b.json
  // and b.json names a.json, the second request for a.json stops here instead of recursing without
  // end.
  if (reading_.count(file)) {
    throw DataFileError(
        fmt::format("{}: the file includes itself (through the files it names)", file));
  }
  const std::string path = Resolve(file);
  std::string text = ReadText(path, file);
  Json doc = ParseJsonStrict(text, file);
  // Marked before the check, because the check is what loads the files this one names.
  reading_.insert(file);
  try {
    CheckDocument(file, text, doc, kind);
  } catch (...) {
    // Without this, a later attempt at the refused file would be reported as including itself.
    reading_.erase(file);
    throw;
  }
  reading_.erase(file);
  // Reached only by an accepted file; a refused one leaves no entry here and is read from disk
  // again next time.
  kinds_[file] = kind;
  auto& entry = files_[file];
  entry.text = std::move(text);
  entry.doc = std::move(doc);
  return entry;
}

}  // namespace engine
