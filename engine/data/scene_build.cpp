// Building from checked documents: the scene list, a scene (at once or as steps for a load in
// the background) and template instances, with the fields applied once every object exists.
// Only checked files get here; nothing here reads a file from disk but the scene list.
#include "engine/data/data_loader.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

#include "engine/data/data_loader_parts.hpp"

namespace engine {

namespace fs = std::filesystem;

std::vector<SceneEntry> DataLoader::LoadSceneList(const std::string& file) {
  const std::vector<std::string> sceneFiles = ReadSceneList(file);
  std::vector<SceneEntry> entries;
  for (std::size_t i = 0; i < sceneFiles.size(); ++i) {
    SceneEntry e = LoadSceneFile(sceneFiles[i]);
    const std::string sceneFile = sceneFiles[i];
    e.build = [this, sceneFile](Engine&, Scene& scene) { BuildScene(sceneFile, scene); };
    e.steps = [this, sceneFile](Engine&, Scene& scene) { return SceneSteps(sceneFile, scene); };
    sceneFiles_[static_cast<int>(i)] = sceneFile;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<std::string> DataLoader::ReadSceneList(const std::string& file) {
  listsRead_.insert(file);
  std::string text;
  const Json doc = ReadJsonFile(Resolve(file), file, &text);
  std::vector<std::string> sceneFiles;
  try {
    ReadContext ctx(*registry_, nullptr, ReadContext::Pass::Check);
    if (!doc.is_object()) ctx.Fail("a scene list is an object {\"scenes\": [\"scenes/logo.json\", ...]}");
    static const char* const keys[] = {"scenes"};
    RequireKnownKeys(doc, keys, std::size(keys), ctx, "a scene list");
    if (!doc.contains("scenes")) ctx.Fail("a scene list needs \"scenes\"");
    ReadContext::Scope scope(ctx, "scenes");
    FieldCodec<std::vector<std::string>>::Read(doc["scenes"], sceneFiles, ctx);
    if (sceneFiles.empty()) ctx.Fail("the scene list is empty");
    for (std::size_t i = 0; i < sceneFiles.size(); ++i) {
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

void DataLoader::InstallSceneList(const std::string& file) {
  engine_->SetSceneList(LoadSceneList(file));
}

SceneEntry DataLoader::LoadSceneFile(const std::string& file) {
  const CheckedFile& checked = ReadChecked(file, FileKind::Scene);
  SceneEntry e;
  e.name = checked.doc.contains("name") ? checked.doc["name"].get<std::string>()
                                        : fs::path(file).stem().string();
  e.build = [this, file](Engine&, Scene& scene) { BuildScene(file, scene); };
  e.steps = [this, file](Engine&, Scene& scene) { return SceneSteps(file, scene); };
  return e;
}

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
  kinds_[file] = FileKind::Scene;
  files_[file] = CheckedFile{text, std::move(doc)};
  return LoadSceneFile(file);
}

void DataLoader::BuildScene(const std::string& file, Scene& scene) {
  const CheckedFile& checked = files_.at(file);
  PendingFields pending;
  for (const Json& decl : checked.doc["objects"]) BuildObject(decl, nullptr, pending);
  BuildResolver resolver(*this, &scene, nullptr, "");
  ApplyPending(pending, resolver, file);
  // Where each object stands in the file and what each component's fields were, so a write-back
  // can name objects as the file does and change only what changed.
  builtPaths_.clear();
  baselines_.clear();
  for (SceneObject* o : scene.AllObjectsInHierarchyOrder()) {
    builtPaths_.emplace_back(Ref<SceneObject>(o), o->Transform().Path());
  }
  const auto paths = BuiltPaths();
  for (SceneObject* o : scene.AllObjectsInHierarchyOrder()) {
    for (const auto& c : o->Components()) {
      if (const TypeInfo* type = registry_->TypeOf(*c)) {
        baselines_.emplace_back(Ref<Component>(c),
                                WritableFields(*type, type->fromComponent(c), &paths));
      }
    }
  }
  builtScene_ = &scene;
  builtSceneName_ = scene.Name();
  builtSceneIndex_ = scene.BuildIndex();
  builtSceneFile_ = file;
}

// The steps keep copies of the documents they read: a live edit may replace a file's checked
// version while a background load waits between frames.
struct DataLoader::BuildPlan {
  static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
  std::deque<Json> docs;                 // a deque: the steps hold references into it
  std::vector<SceneObject*> objects;     // by slot, filled as the steps run
  std::vector<PendingFields> pending;    // 0: the scene's; then one per template instance
};

SceneBuildSteps DataLoader::SceneSteps(const std::string& file, Scene& scene) {
  auto plan = std::make_shared<BuildPlan>();
  const Json& doc = plan->docs.emplace_back(files_.at(file).doc);
  plan->pending.emplace_back();
  SceneBuildSteps steps;
  for (const Json& decl : doc["objects"]) PlanObject(decl, BuildPlan::kNoParent, 0, plan, steps);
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
  std::size_t slot = 0;
  if (decl.contains("template")) {
    const std::string file = decl["template"].get<std::string>();
    const Json& tmpl = plan->docs.emplace_back(files_.at(file).doc);
    const std::size_t own = plan->pending.size();
    plan->pending.emplace_back();
    slot = PlanObject(tmpl, parent, own, plan, steps);
    steps.push_back([this, plan, &tmpl, &decl, file, slot, own, pendingList] {
      SceneObject& root = *plan->objects[slot];
      BuildResolver resolver(*this, nullptr, &root, tmpl["name"].get<std::string>());
      ApplyPending(plan->pending[own], resolver, file);
      ApplyDeclaration(decl, root, true, plan->pending[pendingList]);
    });
  } else {
    slot = plan->objects.size();
    plan->objects.push_back(nullptr);
    steps.push_back([this, plan, &decl, slot, parent, pendingList] {
      Transform* under =
          parent == BuildPlan::kNoParent ? nullptr : &plan->objects[parent]->Transform();
      SceneObject& object = engine_->CreateObject(decl["name"].get<std::string>(), under);
      plan->objects[slot] = &object;
      ApplyDeclaration(decl, object, false, plan->pending[pendingList]);
    });
  }
  if (decl.contains("children")) {
    for (const Json& child : decl["children"]) PlanObject(child, slot, pendingList, plan, steps);
  }
  return slot;
}

std::string DataLoader::ActiveSceneFile() const {
  const Scene& active = engine_->ActiveScene();
  if (&active == builtScene_ && active.Name() == builtSceneName_ &&
      active.BuildIndex() == builtSceneIndex_) {
    return builtSceneFile_;
  }
  return "";
}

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
      taken.push_back(target);
      if (c.contains("enabled")) target->SetEnabled(c["enabled"].get<bool>());
      if (c.contains("fields")) pending.emplace_back(target, &c["fields"]);
    }
  }
}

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

}  // namespace engine
