#pragma once
// What reading and writing a data file's values goes through: the error a wrong value raises (with
// its JSON pointer), the resolver that answers references (objects, images, templates, assets),
// and the read and write contexts that carry them. It knows no file and no type.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Texture;
class TypeRegistry;
using Json = nlohmann::json;

/// A value in a data file that is wrong. `Pointer()` is the JSON pointer of the value
/// ("/objects/3/components/0/fields/width"); the loader turns it into "file:line:col (pointer):
/// message".
class DataError : public std::runtime_error {
 public:
  DataError(std::string pointer, std::string message);
  [[nodiscard]] const std::string& Pointer() const { return pointer_; }
  [[nodiscard]] const std::string& Message() const { return message_; }

 private:
  std::string pointer_;
  std::string message_;
};

/// What a read needs from outside the value itself: the objects of the scene or template being
/// read, and the images, templates and data assets named by file. The loader implements it;
/// tests can implement the parts they use. Each function reports failure by returning null and
/// setting `error` to what was wrong ("no image file images/x.png").
class DataResolver {
 public:
  virtual ~DataResolver() = default;
  /// The live object at a path of names ("Board/Player"), for applying; null when none.
  virtual SceneObject* FindObject(std::string_view path) = 0;
  /// For checking before anything is built: the registered component type names of the object
  /// declared at `path` in the file being read; nullopt (and `error` set) when the file declares
  /// no such object, or more than one.
  virtual std::optional<std::vector<std::string>> DeclaredObject(std::string_view path,
                                                                 std::string& error) = 0;
  /// For checking: the names of the children of the object declared at `path`, in the order
  /// they are built (a template's own children before those an instance adds); nullopt (and
  /// `error` set) when the object is not declared once in the file, or the resolver cannot tell.
  virtual std::optional<std::vector<std::string>> DeclaredChildren(std::string_view path,
                                                                   std::string& error) {
    (void)path;
    error = "the children of objects are not known here";
    return std::nullopt;
  }
  /// The image in `file`, refused (null, `error` set) when its header gives it more than
  /// `maxPixels` pixels: the size is checked before anything is decoded.
  virtual std::shared_ptr<Texture> Image(const std::string& file, std::int64_t maxPixels,
                                         std::string& error) = 0;
  virtual std::shared_ptr<const ObjectTemplate> Template(const std::string& file,
                                                         std::string& error) = 0;
  virtual DataAsset* Asset(const std::string& file, std::string& error) = 0;
  /// The file an image was read from; "" for one made in code.
  virtual std::string ImageFile(const Texture& image) = 0;
};

/// The state of one read: the registry, the resolver, whether this is the check pass (values go
/// into scratch instances, references are checked against the file's declarations) or the apply
/// pass (into the live objects), and the JSON pointer of the value being read.
class ReadContext {
 public:
  enum class Pass { Check, Apply };

  ReadContext(const TypeRegistry& registry, DataResolver* resolver, Pass pass);

  [[nodiscard]] const TypeRegistry& Registry() const { return *registry_; }
  [[nodiscard]] DataResolver* Resolver() const { return resolver_; }
  [[nodiscard]] Pass CurrentPass() const { return pass_; }
  [[nodiscard]] bool Checking() const { return pass_ == Pass::Check; }

  /// The JSON pointer of the value being read ("" is the root).
  [[nodiscard]] std::string Pointer() const;
  /// Throws a DataError at the current pointer.
  [[noreturn]] void Fail(std::string message) const;
  /// The value at the current pointer for a message: a number as the file wrote it ("1e20"),
  /// when the reader of the file can tell, else as DescribeJson gives it.
  [[nodiscard]] std::string Describe(const Json& value) const;
  /// The most pixels an image read now may have (0: the decoder's own limit). A field for a board
  /// sets a smaller one than a picture's (TypeBuilder::MaxImagePixels).
  [[nodiscard]] std::int64_t ImagePixelLimit() const { return imagePixelLimit_; }
  void SetImagePixelLimit(std::int64_t maxPixels) { imagePixelLimit_ = maxPixels; }
  /// Lets Describe show numbers as written: `raw(pointer)` gives the text of the number there.
  void SetRawNumberLookup(std::function<std::optional<std::string>(const std::string&)> raw) {
    rawNumber_ = std::move(raw);
  }

  /// Steps into a member or an element for the duration of the scope.
  class Scope {
   public:
    Scope(ReadContext& ctx, std::string key);
    Scope(ReadContext& ctx, std::size_t index);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& ctx_;
  };

 private:
  const TypeRegistry* registry_;
  DataResolver* resolver_;
  Pass pass_;
  std::vector<std::string> path_;  // unescaped pointer tokens
  std::function<std::optional<std::string>(const std::string&)> rawNumber_;
  std::int64_t imagePixelLimit_ = 0;
};

/// The state of one write: the registry and, when known, the resolver that names image files.
class WriteContext {
 public:
  explicit WriteContext(const TypeRegistry& registry, DataResolver* resolver = nullptr)
      : registry_(&registry), resolver_(resolver) {}
  [[nodiscard]] const TypeRegistry& Registry() const { return *registry_; }
  [[nodiscard]] DataResolver* Resolver() const { return resolver_; }
  /// Paths to write objects under instead of their live paths (the loader's write-back: the
  /// paths the file declares, which stay true when a game moves an object in the hierarchy).
  /// The map must outlive the context; objects it does not list are written by their live path.
  void SetObjectPaths(const std::map<const SceneObject*, std::string>* paths) { paths_ = paths; }
  [[nodiscard]] const std::string* PathOf(const SceneObject* object) const {
    if (!paths_) return nullptr;
    const auto it = paths_->find(object);
    return it == paths_->end() ? nullptr : &it->second;
  }

 private:
  const TypeRegistry* registry_;
  DataResolver* resolver_;
  const std::map<const SceneObject*, std::string>* paths_ = nullptr;
};

/// A short text for a JSON value in messages: numbers as written, strings quoted, objects and
/// arrays by kind.
[[nodiscard]] std::string DescribeJson(const Json& value);

/// A float as JSON with the fewest digits that read back to the same float (0.1f is 0.1, not
/// 0.10000000149011612), and negative zero as 0, so dumps stay short and compare as text.
[[nodiscard]] Json FloatJson(float v);

}  // namespace engine
