// Applying fields to live components and assets (live editing, the inspector), each change tried
// on a scratch instance first so a value that fails leaves the live one whole; and re-reading a
// watched file. Nothing here writes a file.
#include "engine/data/data_loader.hpp"

#include <memory>
#include <string>

#include "engine/data/data_loader_parts.hpp"

namespace engine {

void DataLoader::ApplyChecked(const TypeInfo& type, void* live, void* scratch, const Json& fields) {
  BuildResolver resolver(*this, &engine_->ActiveScene(), nullptr, "");
  // A dry run into a scratch instance first, so a value that fails leaves the live one whole.
  {
    ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Apply);
    registry_->ReadFields(type, scratch, fields, ctx);
  }
  ReadContext ctx(*registry_, &resolver, ReadContext::Pass::Apply);
  registry_->ReadFields(type, live, fields, ctx);
}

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

DataLoader::CheckedFile DataLoader::Reread(const std::string& file) {
  const FileKind kind = KindOf(file);
  if (kind == FileKind::None) throw DataFileError(fmt::format("{}: the file was never read", file));
  std::string text = ReadText(Resolve(file), file);
  Json doc = ParseJsonStrict(text, file);
  std::unique_ptr<Declared> oldDeclared;
  if (kind == FileKind::Template) oldDeclared = std::move(templateDeclared_[file]);
  reading_.insert(file);
  try {
    CheckDocument(file, text, doc, kind);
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

}  // namespace engine
