#pragma once
// The loader's private parts, shared by the files that make it up (reading and checking a
// document, building scenes, loading assets and images, applying fields, writing back): what a
// file declares, the resolvers that answer references while checking and building, and small
// text helpers. Nothing outside engine/data includes this.
#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/data_loader.hpp"
#include "engine/io/texture.hpp"

namespace engine {

namespace loader_detail {

inline std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

inline std::string Quoted(const std::string& s) { return Json(s).dump(); }

/// Fails at the first key of `obj` that is not one of `keys`, naming the ones expected.
void RequireKnownKeys(const Json& obj, const char* const* keys, std::size_t count, ReadContext& ctx,
                      const char* what);

/// The text of a data file, or a DataFileError that names it as `shown`.
std::string ReadText(const std::string& path, const std::string& shown);

/// Lets messages show numbers as the file wrote them.
void ShowRawNumbers(ReadContext& ctx, const std::string& text);

}  // namespace loader_detail

using loader_detail::JoinPath;
using loader_detail::Quoted;
using loader_detail::ReadText;
using loader_detail::RequireKnownKeys;
using loader_detail::ShowRawNumbers;

// ---- what a file declares, for checking references before anything is built ---------------

struct DataLoader::Declared {
  std::map<std::string, std::vector<std::string>> components;  // object path -> component types
  std::map<std::string, int> counts;                           // object path -> objects with it
  std::map<std::string, std::vector<std::string>> children;    // object path -> child names
  std::int64_t total = 0;  // every object a build makes, those of template instances included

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
    const auto mapped = [&](const std::string& p) {
      return p == rootName ? path : path + p.substr(rootName.size());
    };
    for (const auto& [p, n] : tmpl.counts) {
      counts[mapped(p)] += n;
      auto& list = components[mapped(p)];
      const auto& from = tmpl.components.at(p);
      list.insert(list.end(), from.begin(), from.end());
    }
    for (const auto& [p, names] : tmpl.children) {
      if (p.empty()) continue;  // the template's root: its place comes from the instance
      auto& list = children[mapped(p)];
      list.insert(list.end(), names.begin(), names.end());
    }
    AddChildOfParent(path);
  }

 private:
  void AddChildOfParent(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    children[parent].push_back(slash == std::string::npos ? path : path.substr(slash + 1));
  }
};

class DataLoader::CheckResolver : public DataResolver {
 public:
  CheckResolver(DataLoader& loader, const Declared* declared, const char* noObjectsReason)
      : loader_(loader), declared_(declared), noObjectsReason_(noObjectsReason) {}

  SceneObject* FindObject(std::string_view) override { return nullptr; }
  std::optional<std::vector<std::string>> DeclaredObject(std::string_view path,
                                                         std::string& error) override {
    if (!declared_) {
      error = noObjectsReason_;
      return std::nullopt;
    }
    const std::string key(path);
    const auto it = declared_->counts.find(key);
    if (it == declared_->counts.end()) {
      error = fmt::format("no object at path {} in this file", loader_detail::Quoted(key));
      return std::nullopt;
    }
    if (it->second > 1) {
      error = fmt::format("the path {} names {} objects; a reference needs a unique path",
                          loader_detail::Quoted(key), it->second);
      return std::nullopt;
    }
    return declared_->components.at(key);
  }
  std::optional<std::vector<std::string>> DeclaredChildren(std::string_view path,
                                                           std::string& error) override {
    if (!DeclaredObject(path, error)) return std::nullopt;
    const auto it = declared_->children.find(std::string(path));
    if (it == declared_->children.end()) return std::vector<std::string>{};
    return it->second;
  }
  std::shared_ptr<Texture> Image(const std::string& file, std::int64_t maxPixels,
                                 std::string& error) override {
    try {
      return loader_.LoadImage(file, maxPixels);
    } catch (const DataFileError& e) {
      error = e.what();
      return nullptr;
    }
  }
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

}  // namespace engine
