// Loading what scenes refer to: templates, data assets (one file each, or the asset index) and
// images, each read once and kept. Images are decoded here; nothing here writes a file.
#include "engine/data/data_loader.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/io/png.hpp"

#include "engine/data/data_loader_parts.hpp"

namespace engine {

namespace fs = std::filesystem;

// The template keeps the file's name, not its document, so each build looks the file up again.
// Later calls for the same file return the same shared template.
std::shared_ptr<const ObjectTemplate> DataLoader::LoadTemplate(const std::string& file) {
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
  // Stored only once ReadChecked has returned, so a file that makes it throw leaves no entry
  // behind.
  templates_[file] = t;
  return t;
}

std::unique_ptr<DataAsset> DataLoader::ReadAsset(const std::string& file,
                                                 const CheckedFile& checked) {
  // Neither the "type" key nor the result of Find is tested here, so the document must already
  // have been checked and name a registered type.
  const TypeInfo& type = *registry_->Find(checked.doc["type"].get<std::string>());
  auto asset = type.makeAsset();
  // Without "fields" the asset keeps the values makeAsset gave it.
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
  asset->SetSourceFile(file);
  return asset;
}

DataAsset& DataLoader::LoadAsset(const std::string& file) {
  // An asset the engine already has is returned as it is, without reading the file, so changes
  // made to the live one stay.
  if (DataAsset* existing = engine_->FindAsset(file)) return *existing;
  const CheckedFile& checked = ReadChecked(file, FileKind::Asset);
  return engine_->AddAsset(file, ReadAsset(file, checked));
}

void DataLoader::LoadAllAssets() {
  for (const std::string& f : AssetFiles()) (void)LoadAsset(f);
}

// An index file, when present, decides alone: its order is kept and the folder is not searched,
// even if it lists nothing. Without one, every .json file below the assets folder counts.
std::vector<std::string> DataLoader::AssetFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  const std::string index = "assets.json";
  if (fs::exists(fs::path(dataDir_) / index, ec)) {
    // Noted before the file is read, so the index is on record even if reading it throws.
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
          // Adds the entry's position to the error's place, counted from 0: a bad third name is
          // reported at 2.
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
    // A missing assets folder means no assets and is not an error.
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        // Made relative to the data folder with forward slashes, as in "assets/coins.json", so
        // names have the form an index uses on every platform.
        files.push_back(fs::relative(entry.path(), dataDir_).generic_string());
      }
    }
    if (ec) throw DataFileError(fmt::format("assets: the folder cannot be listed: {}", ec.message()));
    // Directory iteration has no specified order; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
  }
  return files;
}

std::shared_ptr<Texture> DataLoader::LoadImage(const std::string& file, std::int64_t maxPixels) {
  // A limit of zero, below zero or above kMaxImagePixels means kMaxImagePixels, so a caller can
  // lower the cap but not raise it.
  if (maxPixels <= 0 || maxPixels > kMaxImagePixels) maxPixels = kMaxImagePixels;
  if (auto it = images_.find(file); it != images_.end()) {
    // Read before for a use that allows more: this one's limit still holds.
    const Texture& image = *it->second;
    // Widened before multiplying, since 65536 x 65536 pixels is 4294967296, more than 32 bits
    // hold.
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
  // Reached only after a successful decode, so a failed image is not remembered and the next call
  // tries the file again.
  images_[file] = image;
  // Maps the texture back to its file by address. The entry in images_ shares ownership, so while
  // it stays the address cannot pass to another texture.
  imageFiles_[image.get()] = file;
  return image;
}

}  // namespace engine
