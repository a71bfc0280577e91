#pragma once
// Data assets: objects that live outside any scene for the whole run (counters, level
// progression, event assets). They are loaded from data files, enabled when loaded, shared by
// reference, and hear OnAuthoringChange when their file is edited.
#include <string>

#include "engine/core/object.hpp"

namespace engine {

class DataAsset : public Object {
 public:
  ~DataAsset() override = default;

  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  /// The data file it came from, relative to the data folder ("" for one made in code).
  [[nodiscard]] const std::string& SourceFile() const { return sourceFile_; }
  void SetSourceFile(std::string file) { sourceFile_ = std::move(file); }
  [[nodiscard]] bool IsEnabled() const { return enabled_; }

  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnAuthoringChange() {}

 private:
  friend class Engine;
  std::string name_;
  std::string sourceFile_;
  bool enabled_ = false;
};

}  // namespace engine
