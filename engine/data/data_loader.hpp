#pragma once
// Reads what a designer authors under the data folder: the scene list, scene files, object
// templates, data assets and the images they name, through the type registry. The formats are
// described in data/README.md.
//
// Every file is read, checked and only then used ("load, check, commit"): a wrong file is refused
// whole with one DataFileError whose what() is "file:line:col (json/pointer): what was expected",
// and nothing of it reaches the engine. File names in data files are relative to the data folder
// and may not leave it (no absolute paths, no "..").
//
//   engine::DataLoader loader(engine, registry, "data");
//   loader.LoadAllAssets();                      // every data/assets/*.json
//   loader.InstallSceneList("scenes.json");      // checks every scene; Engine::SetSceneList
//   engine.LoadSceneNow(0);
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/data/json_reader.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

class Texture;

/// The most objects one scene or template file may make, counting those of the template
/// instances it holds (templates nest, so a few small files could otherwise ask for millions).
inline constexpr std::int64_t kMaxSceneObjects = 100000;

class DataLoader {
 public:
  /// `dataDir` is the folder file names are relative to. The registry must outlive the loader.
  DataLoader(Engine& engine, const TypeRegistry& registry, std::string dataDir);
  ~DataLoader();
  DataLoader(const DataLoader&) = delete;
  DataLoader& operator=(const DataLoader&) = delete;

  [[nodiscard]] const std::string& DataDir() const { return dataDir_; }
  [[nodiscard]] const TypeRegistry& Registry() const { return *registry_; }
  [[nodiscard]] Engine& OwnerEngine() const { return *engine_; }

  // ---- scenes -------------------------------------------------------------------------------
  /// Reads the scene list and checks every scene it names (and their templates, images and
  /// assets). Throws DataFileError; on success the entries build from the checked files.
  [[nodiscard]] std::vector<SceneEntry> LoadSceneList(const std::string& file = "scenes.json");
  /// Reads and checks the scene list alone: the scene files it names, in order, none of them
  /// read yet. Throws DataFileError for anything LoadSceneList refuses in the list itself.
  [[nodiscard]] std::vector<std::string> ReadSceneList(const std::string& file = "scenes.json");
  /// LoadSceneList, then hands the list to the engine.
  void InstallSceneList(const std::string& file = "scenes.json");
  /// Reads and checks one scene file; the entry builds it. Throws DataFileError.
  [[nodiscard]] SceneEntry LoadSceneFile(const std::string& file);
  /// A scene from a text instead of its file (tools, fuzzing): checked as the file `file` would
  /// be, and kept under that name, replacing an earlier version. Throws DataFileError.
  [[nodiscard]] SceneEntry LoadSceneText(const std::string& text, const std::string& file);

  // ---- templates, assets, images --------------------------------------------------------------
  /// The template in a file (read and checked once, then shared). Throws DataFileError.
  [[nodiscard]] std::shared_ptr<const ObjectTemplate> LoadTemplate(const std::string& file);
  /// Reads a data asset file, adds the asset to the engine under its file name (which enables
  /// it) and returns it; an asset already loaded from that file is returned as it is.
  /// Throws DataFileError.
  DataAsset& LoadAsset(const std::string& file);
  /// Loads the data assets of the data folder: every file listed in the index "assets.json"
  /// ({"assets": ["save/assets/LevelCounter.json", ...]}) when there is one, else every *.json
  /// file under assets/, in name order. Throws DataFileError.
  void LoadAllAssets();
  /// The asset files LoadAllAssets loads, as the index or the assets/ folder gives them. Throws
  /// DataFileError for an index that is not one.
  [[nodiscard]] std::vector<std::string> AssetFiles();
  /// The image in a file (read once, then shared). Throws DataFileError, also when the image has
  /// more than `maxPixels` pixels (checked from its header before it is decoded; 0 or more than
  /// the decoder's limit is the decoder's limit).
  [[nodiscard]] std::shared_ptr<Texture> LoadImage(const std::string& file,
                                                   std::int64_t maxPixels = 0);
  // ---- writing back -------------------------------------------------------------------------
  /// Writes the fields of `component` into the data file `file` (a scene or template file holding
  /// the component's object, or a file of the form {"type": T, "fields": {...}}), keeping
  /// everything else in the file byte for byte. For a component of the scene last built from
  /// `file`, only the fields whose values differ from what the file gave are written, and
  /// references name objects by the paths the file gives them (an object the game has moved is
  /// still written as the file knows it); for any other, every readable field is written. Values
  /// the file has are replaced where they stand; others are added to the component (or a new
  /// component entry on a template instance), written with two spaces per level and short arrays
  /// on one line. The old file is kept as file.bak, and the new content
  /// goes to a side file that is flushed and renamed over the file, so a crash leaves the old or
  /// the new file whole. Throws DataFileError when the file has no place for the component or
  /// cannot be written.
  void WriteBackComponent(const Component& component, const std::string& file);
  /// Some fields of some components, for a tool that saves what was edited: each entry's named
  /// fields (those that differ from the file when `fields` is empty, as WriteBackComponent) are
  /// written into their declarations in `file`; everything else stays as the file has it. One
  /// write, one FILE.bak. Throws DataFileError (the file is then unchanged).
  struct FieldsToWrite {
    const Component* component = nullptr;
    std::vector<std::string> fields;
  };
  void WriteBackFields(const std::vector<FieldsToWrite>& components, const std::string& file);
  /// WriteBackComponent for a data asset, into its own file (SourceFile()).
  void WriteBackAsset(const DataAsset& asset);

  // ---- what live editing and the dump need ----------------------------------------------------
  /// The scene file that the active scene was built from ("" when it came from no file).
  [[nodiscard]] std::string ActiveSceneFile() const;
  /// Every file read so far that live editing watches: scenes, templates and assets.
  [[nodiscard]] std::vector<std::string> WatchedFiles() const;
  /// Every file read so far, as paths under the data folder: the watched ones, the images, the
  /// scene list and the asset index.
  [[nodiscard]] std::vector<std::string> FilesRead() const;
  /// The text and checked document last accepted for a file (null when never read).
  struct CheckedFile {
    std::string text;
    Json doc;
  };
  [[nodiscard]] const CheckedFile* Checked(const std::string& file) const;
  enum class FileKind { None, Scene, Template, Asset };
  [[nodiscard]] FileKind KindOf(const std::string& file) const;
  /// Reads a watched file again and checks it; on success the new version replaces the old one
  /// for later builds and the old version is returned. Throws DataFileError (the old version
  /// stays).
  CheckedFile Reread(const std::string& file);
  /// The resolver for writing (image files by texture).
  [[nodiscard]] DataResolver& WriteResolver();

  /// Applies `fields` (a JSON object of field values) to a live component or asset, with the
  /// references of the active scene. Throws DataError (nothing is changed then: the values are
  /// checked first).
  void ApplyFields(Component& component, const Json& fields);
  void ApplyFields(DataAsset& asset, const Json& fields);

  /// A path inside the data folder, or a DataFileError naming `where` when `relative` would leave
  /// it or is empty.
  [[nodiscard]] std::string Resolve(const std::string& relative) const;
  /// Whether `relative` is a file name a data file may use (relative, no "..", not empty).
  [[nodiscard]] static bool SafeRelativePath(const std::string& relative);

 private:
  /// Every field of `type` that a file holds, as written from `instance`.
  /// `text` (the content of `file`) with the fields of `component` written in: `only` names them,
  /// or, when it is null, those that differ from what the file gave. Returns `text` unchanged
  /// when there is nothing to write.
  [[nodiscard]] std::string SpliceComponent(const Component& component, const std::string& file,
                                            const std::string& text,
                                            const std::vector<std::string>* only);
  /// References are written by `paths` where it lists their object.
  [[nodiscard]] Json WritableFields(
      const TypeInfo& type, const void* instance,
      const std::map<const SceneObject*, std::string>* paths = nullptr) const;
  /// Writes `doc` (or the text `out`) over `file` (at `path`), keeping `oldText` as FILE.bak;
  /// both atomically.
  void ReplaceKeepingBackup(const std::string& file, const std::string& path,
                            const std::string& oldText, Json doc);
  void ReplaceKeepingBackup(const std::string& file, const std::string& path,
                            const std::string& oldText, const std::string& out);
  /// The live objects of the scene last built, by the path each had in its file.
  [[nodiscard]] std::map<const SceneObject*, std::string> BuiltPaths() const;
  class CheckResolver;
  class BuildResolver;
  class Checker;
  struct Declared;
  using PendingFields = std::vector<std::pair<Component*, const Json*>>;

  CheckedFile& ReadChecked(const std::string& file, FileKind kind);
  // Checks a parsed file of its kind; throws DataFileError. Nothing is kept.
  void CheckDocument(const std::string& file, const std::string& text, const Json& doc,
                     FileKind kind);
  SceneObject& BuildObject(const Json& decl, Transform* parent, PendingFields& pending);
  /// What a declaration sets on its object once made: name, active flag, transform, components.
  void ApplyDeclaration(const Json& decl, SceneObject& object, bool instance,
                        PendingFields& pending);
  // BuildScene cut into one step per object, for background loads.
  struct BuildPlan;
  [[nodiscard]] SceneBuildSteps SceneSteps(const std::string& file, Scene& scene);
  std::size_t PlanObject(const Json& decl, std::size_t parent, std::size_t pendingList,
                         const std::shared_ptr<BuildPlan>& plan, SceneBuildSteps& steps);
  SceneObject& BuildTemplateInstance(const std::string& file, Transform* parent);
  void ApplyPending(const PendingFields& pending, DataResolver& resolver, const std::string& file);
  void BuildScene(const std::string& file, Scene& scene);
  std::unique_ptr<DataAsset> ReadAsset(const std::string& file, const CheckedFile& checked);
  void ApplyChecked(const TypeInfo& type, void* live, void* scratch, const Json& fields);
  [[noreturn]] void Refuse(const std::string& file, const std::string& text,
                           const DataError& error) const;

  Engine* engine_;
  const TypeRegistry* registry_;
  std::string dataDir_;
  std::map<std::string, CheckedFile> files_;
  std::map<std::string, FileKind> kinds_;
  std::map<std::string, std::unique_ptr<Declared>> templateDeclared_;
  std::map<std::string, std::shared_ptr<ObjectTemplate>> templates_;
  std::map<std::string, std::shared_ptr<Texture>> images_;
  std::map<const Texture*, std::string> imageFiles_;
  std::set<std::string> reading_;  // files being read now, to catch files that include each other
  std::map<int, std::string> sceneFiles_;  // scene list index -> file
  std::set<std::string> listsRead_;        // the scene list and the asset index
  // The scene last built from a file, to tell which file the active scene came from.
  const Scene* builtScene_ = nullptr;
  std::string builtSceneName_;
  int builtSceneIndex_ = -2;
  std::string builtSceneFile_;
  std::vector<std::pair<Ref<SceneObject>, std::string>> builtPaths_;  // object, path in its file
  std::vector<std::pair<Ref<Component>, Json>> baselines_;  // component, fields as built
  std::unique_ptr<CheckResolver> writeResolver_;
};

}  // namespace engine
