/*
 * Builds a JSON snapshot of a running engine. StateDump first gathers the live objects of both
 * scenes, has UniquePaths name them as one list, and only then dumps each under its path.
 * Component and asset fields come from the registry, all written through one WriteContext.
 */
#include "engine/data/state_dump.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <memory>
#include <typeinfo>

#include "engine/core/log.hpp"

namespace engine {

namespace {

std::string CppTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

Json Vec3Json(const Vec3& v) { return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }

}  // namespace

Json DumpObject(const SceneObject& object, const TypeRegistry& registry, WriteContext& ctx) {
  return DumpObject(object, registry, ctx, object.Transform().Path());
}

void UniquePaths(const std::vector<const SceneObject*>& objects,
                 std::map<const SceneObject*, std::string>& paths) {
  struct Siblings {
    std::map<std::string, int> seen;  // name -> how many siblings had it
    std::set<std::string> taken;      // segments given out (an object may be called "A[1]")
  };
  std::map<const SceneObject*, Siblings> byParent;  // null: the roots
  for (const SceneObject* o : objects) {
    const Transform* parent = o->Transform().Parent();
    const SceneObject* parentObject = parent ? &parent->Object() : nullptr;
    Siblings& siblings = byParent[parentObject];
    const std::string& name = o->Name();
    std::string segment = name;
    int& n = siblings.seen[name];
    // A segment needs a number when its name was seen before, or when an earlier sibling was
    // already given that very text. Siblings "A[1]", "A", "A" become "A[1]", "A", "A[2]": the last
    // starts at k = 1, finds "A[1]" taken and moves on. Siblings "A", "A", "A[1]" become "A",
    // "A[1]", "A[1][1]": the last name is new, so n is 0, and max makes its numbering start at 1.
    if (n > 0 || siblings.taken.count(segment)) {
      int k = std::max(n, 1);
      while (siblings.taken.count(segment = name + "[" + std::to_string(k) + "]")) ++k;
    }
    ++n;
    siblings.taken.insert(segment);
    // Builds on the parent's finished path, so a child "B" of "A[1]" gets "A[1]/B". This is why
    // parents must come first; an object whose parent has no entry starts at its own segment.
    const auto it = parentObject ? paths.find(parentObject) : paths.end();
    paths[o] = it == paths.end() ? segment : it->second + "/" + segment;
  }
}

Json DumpObject(const SceneObject& object, const TypeRegistry& registry, WriteContext& ctx,
                const std::string& path) {
  const Transform& t = object.Transform();
  Json components = Json::array();
  for (const auto& c : object.Components()) {
    // An object queued for destruction gets an empty component list. StateDump has already dropped
    // such objects, so this matters to direct callers.
    if (!c->IsAlive() || object.IsDestroyQueued()) continue;
    Json entry = Json::object();
    if (const TypeInfo* type = registry.TypeOf(*c)) {
      entry["type"] = type->name;
      entry["fields"] = registry.WriteComponent(*c, ctx);
    } else {
      const Component& component = *c;
      entry["type"] = CppTypeName(typeid(component));
      entry["fields"] = Json::object();
    }
    components.push_back(std::move(entry));
  }
  return Json{{"path", path},
              {"active", object.ActiveSelf()},
              {"position", Vec3Json(t.Position())},
              {"rotation", Vec3Json(t.EulerAngles())},
              {"scale", Vec3Json(t.LossyScale())},
              {"components", std::move(components)}};
}

Json StateDump(const Engine& engine, const TypeRegistry& registry, DataResolver* resolver,
               const std::map<std::string, std::string>& settings) {
  auto& e = const_cast<Engine&>(engine);  // the clocks' readers are not const
  WriteContext ctx(registry, resolver);
  Json dump = Json::object();
  dump["frame"] = e.Time().Frames();
  dump["time"] = e.Time().ScaledTime();
  dump["scene"] = Json{{"index", engine.ActiveScene().BuildIndex()},
                       {"name", engine.ActiveScene().Name()},
                       {"count", engine.SceneCount()}};
  Json s = Json::object();
  for (const auto& [key, value] : settings) s[key] = value;
  dump["settings"] = std::move(s);
  Json log = Json::array();
  for (const LogLine& line : Log::Lines()) {
    log.push_back(Json{{"level", std::string(LogLevelName(line.level))}, {"text", line.text}});
  }
  dump["log"] = std::move(log);
  std::vector<const SceneObject*> live;
  // Roots of both scenes have a null parent and so share one set of names: a kept root "A" becomes
  // "A[1]" when the active scene has a root "A".
  for (const Scene* scene : {&engine.ActiveScene(), &engine.KeptScene()}) {
    for (const SceneObject* o : scene->AllObjectsInHierarchyOrder()) {
      // Skipped before naming, so a queued object uses up no number and cannot shift the paths of
      // its live siblings.
      if (!o->IsDestroyQueued()) live.push_back(o);
    }
  }
  std::map<const SceneObject*, std::string> paths;
  UniquePaths(live, paths);
  Json objects = Json::array();
  for (const SceneObject* o : live) objects.push_back(DumpObject(*o, registry, ctx, paths.at(o)));
  dump["objects"] = std::move(objects);
  Json assets = Json::array();
  for (const auto& [file, asset] : engine.Assets()) {
    const DataAsset& a = *asset;
    const TypeInfo* type = registry.TypeOf(a);
    assets.push_back(Json{{"file", file},
                          {"type", type ? type->name : CppTypeName(typeid(a))},
                          {"fields", registry.WriteAsset(*asset, ctx)}});
  }
  dump["assets"] = std::move(assets);
  return dump;
}

}  // namespace engine
