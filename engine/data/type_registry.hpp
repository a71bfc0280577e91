#pragma once
// The one registry of authored types: every component, data asset, plain record and enumeration
// that a data file can name registers its fields here once. The same entries serve loading scene
// and template files, writing a component back to its data file, the state dump and live editing.
//
//   void RegisterBoardTypes(engine::TypeRegistry& r) {
//     r.RegisterEnum<ColorID>("ColorID", {{"white", ColorID::white}, {"black", ColorID::black}});
//     r.RegisterRecord<RecordedStage>("RecordedStage")
//         .Field("recordedSteps", &RecordedStage::recordedSteps);
//     r.RegisterComponent<MapGeneration>("MapGeneration")
//         .Field("width", &MapGeneration::width)
//         .Field("map", &MapGeneration::map)                 // std::shared_ptr<Texture>: a PNG file
//         .Property("speed", &MapGeneration::Speed, &MapGeneration::SetSpeed)
//         .ReadOnly("grid", [](const MapGeneration& m, engine::WriteContext&) { ...ids... });
//   }
//
// Contract for registered types:
// - Components and data assets are default-constructible without side effects. Before a file
//   touches the live scene, the loader reads every component's fields into a detached scratch
//   instance of its type (no object, no hooks), so setters used by Property() must not reach the
//   component's object, the scene or the engine.
// - Registration is explicit (RegisterGameTypes / RegisterEngineTypes) and happens before the
//   first file is read; registering a name twice is a programming error and asserts.
//
// Field types a member may have, with their JSON form:
//   bool (true/false), std::int32_t (an integer that fits 32 bits), std::int64_t, float, double
//   (numbers), std::string, enumerations registered with RegisterEnum (a member's name or its
//   number), Vec2/Vec3/Vec4 ([x, y, ...]), Quat ([x, y, z] Euler degrees), Color ([r, g, b] or
//   [r, g, b, a]), std::vector<any field type> (an array; a vector of vectors is a grid, written
//   as an array of columns), records (an object of their fields), Ref<SceneObject>,
//   Ref<Transform> and Ref<SomeComponent> (a path of names in the same scene or template, or
//   null), std::shared_ptr<Texture> (an image file under the data folder, or null),
//   ObjectTemplate and std::shared_ptr<const ObjectTemplate> (a template file, or null), and
//   Ref<SomeAsset> or SomeAsset* for a data asset (its file, or null).
// A type the list does not cover gets a FieldCodec<T> specialisation, or a field with its own
// read and write functions (Custom).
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
  virtual std::shared_ptr<Texture> Image(const std::string& file, std::string& error) = 0;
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

// ---- field codecs ---------------------------------------------------------------------------
// FieldCodec<T>::Read(json, T&, ctx) reads a value or calls ctx.Fail; FieldCodec<T>::Write(T,
// ctx) gives its JSON. Specialise it for a type of your own.

template <typename T, typename Enable = void>
struct FieldCodec;

namespace detail {
void ReadBool(const Json& j, bool& out, ReadContext& ctx);
void ReadInt32(const Json& j, std::int32_t& out, ReadContext& ctx);
void ReadInt64(const Json& j, std::int64_t& out, ReadContext& ctx);
void ReadDouble(const Json& j, double& out, ReadContext& ctx);
void ReadFloat(const Json& j, float& out, ReadContext& ctx);
void ReadString(const Json& j, std::string& out, ReadContext& ctx);
void ReadFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount,
                ReadContext& ctx, const char* what);
Json WriteFloats(const float* values, std::size_t count);
void ReadEnum(const Json& j, TypeId type, std::int64_t& out, ReadContext& ctx);
Json WriteEnum(TypeId type, std::int64_t value, const TypeRegistry& registry);
void ReadRecord(const Json& j, TypeId type, void* out, ReadContext& ctx);
Json WriteRecord(TypeId type, const void* value, WriteContext& ctx);
/// Reads a path and resolves it: apply pass gives the live object; check pass checks the
/// declaration and gives null (with `componentCheck` run on each declared type name when set).
SceneObject* ReadObjectPath(const Json& j, ReadContext& ctx, bool& isNull,
                            const std::function<bool(const std::string&)>& componentCheck);
std::shared_ptr<Texture> ReadImage(const Json& j, ReadContext& ctx);
Json WriteImage(const std::shared_ptr<Texture>& image, WriteContext& ctx);
std::shared_ptr<const ObjectTemplate> ReadTemplate(const Json& j, ReadContext& ctx);
DataAsset* ReadAsset(const Json& j, ReadContext& ctx,
                     const std::function<bool(DataAsset*)>& isWanted);
Json WriteObjectPath(const SceneObject* object);
Json WriteObjectPath(const SceneObject* object, const WriteContext& ctx);

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, ReadContext& c) { detail::ReadBool(j, v, c); }
  static Json Write(bool v, WriteContext&) { return v; }
};
template <>
struct FieldCodec<std::int32_t> {
  static void Read(const Json& j, std::int32_t& v, ReadContext& c) { detail::ReadInt32(j, v, c); }
  static Json Write(std::int32_t v, WriteContext&) { return v; }
};
template <>
struct FieldCodec<std::int64_t> {
  static void Read(const Json& j, std::int64_t& v, ReadContext& c) { detail::ReadInt64(j, v, c); }
  static Json Write(std::int64_t v, WriteContext&) { return v; }
};
template <>
struct FieldCodec<float> {
  static void Read(const Json& j, float& v, ReadContext& c) { detail::ReadFloat(j, v, c); }
  static Json Write(float v, WriteContext&) { return FloatJson(v); }
};
template <>
struct FieldCodec<double> {
  static void Read(const Json& j, double& v, ReadContext& c) { detail::ReadDouble(j, v, c); }
  static Json Write(double v, WriteContext&) { return v; }
};
template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext& c) { detail::ReadString(j, v, c); }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};
template <>
struct FieldCodec<Vec2> {
  static void Read(const Json& j, Vec2& v, ReadContext& c) {
    detail::ReadFloats(j, &v.x, 2, 2, c, "[x, y]");
  }
  static Json Write(const Vec2& v, WriteContext&) { return detail::WriteFloats(&v.x, 2); }
};
template <>
struct FieldCodec<Vec3> {
  static void Read(const Json& j, Vec3& v, ReadContext& c) {
    detail::ReadFloats(j, &v.x, 3, 3, c, "[x, y, z]");
  }
  static Json Write(const Vec3& v, WriteContext&) { return detail::WriteFloats(&v.x, 3); }
};
template <>
struct FieldCodec<Vec4> {
  static void Read(const Json& j, Vec4& v, ReadContext& c) {
    detail::ReadFloats(j, &v.x, 4, 4, c, "[x, y, z, w]");
  }
  static Json Write(const Vec4& v, WriteContext&) { return detail::WriteFloats(&v.x, 4); }
};
/// A rotation is authored and dumped as Euler degrees (about Z, then X, then Y).
template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& v, ReadContext& c);
  static Json Write(const Quat& v, WriteContext&);
};
/// [r, g, b] (alpha 1) or [r, g, b, a], each 0..1.
template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, ReadContext& c);
  static Json Write(const Color& v, WriteContext&);
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, ReadContext& c) {
    std::int64_t raw = 0;
    detail::ReadEnum(j, TypeIdOf<E>(), raw, c);
    v = static_cast<E>(raw);
  }
  static Json Write(E v, WriteContext& c) {
    return detail::WriteEnum(TypeIdOf<E>(), static_cast<std::int64_t>(v), c.Registry());
  }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& c) {
    if (!j.is_array()) c.Fail("expected an array, found " + c.Describe(j));
    std::vector<T> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope scope(c, i);
      T item{};
      FieldCodec<T>::Read(j[i], item, c);
      out.push_back(std::move(item));
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v, WriteContext& c) {
    Json out = Json::array();
    for (const T& item : v) out.push_back(FieldCodec<T>::Write(item, c));
    return out;
  }
};

/// std::vector<bool> is not a container of bools, so it has its own codec.
template <>
struct FieldCodec<std::vector<bool>> {
  static void Read(const Json& j, std::vector<bool>& v, ReadContext& c);
  static Json Write(const std::vector<bool>& v, WriteContext& c);
};

template <>
struct FieldCodec<Ref<SceneObject>> {
  static void Read(const Json& j, Ref<SceneObject>& v, ReadContext& c) {
    bool isNull = false;
    v = detail::ReadObjectPath(j, c, isNull, nullptr);
  }
  static Json Write(const Ref<SceneObject>& v, WriteContext& c) {
    return detail::WriteObjectPath(v.Get(), c);
  }
};

template <>
struct FieldCodec<Ref<Transform>> {
  static void Read(const Json& j, Ref<Transform>& v, ReadContext& c) {
    bool isNull = false;
    SceneObject* o = detail::ReadObjectPath(j, c, isNull, nullptr);
    v = o ? &o->Transform() : nullptr;
  }
  static Json Write(const Ref<Transform>& v, WriteContext& c) {
    return detail::WriteObjectPath(v ? &v->Object() : nullptr, c);
  }
};

/// Whether a registered component type name makes an instance that is a `T` (used by the
/// check pass of component references); defined with the registry below.
template <typename T>
bool ComponentNameIsA(const TypeRegistry& registry, const std::string& name);

/// A reference to a component: the path of its object; the first component of type T there.
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& c) {
    bool isNull = false;
    const TypeRegistry& registry = c.Registry();
    SceneObject* o = detail::ReadObjectPath(j, c, isNull, [&registry](const std::string& name) {
      return ComponentNameIsA<T>(registry, name);
    });
    if (c.Checking() || isNull) {
      v = nullptr;
      return;
    }
    T* target = o ? o->GetComponent<T>() : nullptr;
    if (!target) c.Fail("the object " + c.Describe(j) + " has no component of the field's type");
    v = target;
  }
  static Json Write(const Ref<T>& v, WriteContext& c) {
    return detail::WriteObjectPath(v ? &v->Object() : nullptr, c);
  }
};

/// A data asset, by its file.
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& c) {
    T* p = nullptr;
    FieldCodec<T*>::Read(j, p, c);
    v = p;
  }
  static Json Write(const Ref<T>& v, WriteContext& c) { return FieldCodec<T*>::Write(v.Get(), c); }
};
template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
  static void Read(const Json& j, T*& v, ReadContext& c) {
    DataAsset* a =
        detail::ReadAsset(j, c, [](DataAsset* p) { return dynamic_cast<T*>(p) != nullptr; });
    v = dynamic_cast<T*>(a);
  }
  static Json Write(const T* v, WriteContext&) {
    if (!v || v->SourceFile().empty()) return nullptr;
    return v->SourceFile();
  }
};

template <>
struct FieldCodec<std::shared_ptr<Texture>> {
  static void Read(const Json& j, std::shared_ptr<Texture>& v, ReadContext& c) {
    v = detail::ReadImage(j, c);
  }
  static Json Write(const std::shared_ptr<Texture>& v, WriteContext& c) {
    return detail::WriteImage(v, c);
  }
};

template <>
struct FieldCodec<std::shared_ptr<const ObjectTemplate>> {
  static void Read(const Json& j, std::shared_ptr<const ObjectTemplate>& v, ReadContext& c) {
    v = detail::ReadTemplate(j, c);
  }
  static Json Write(const std::shared_ptr<const ObjectTemplate>& v, WriteContext&) {
    if (!v) return nullptr;
    return v->name;
  }
};
/// A template held by value: its `name` is the file it was read from.
template <>
struct FieldCodec<ObjectTemplate> {
  static void Read(const Json& j, ObjectTemplate& v, ReadContext& c) {
    auto t = detail::ReadTemplate(j, c);
    v = t ? *t : ObjectTemplate{};
  }
  static Json Write(const ObjectTemplate& v, WriteContext&) {
    if (!v.build) return nullptr;
    return v.name;
  }
};

/// Records: plain structs registered with RegisterRecord, read from an object of their fields.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && std::is_default_constructible_v<T> &&
                                      !std::is_base_of_v<Object, T> && !detail::IsVector<T>::value &&
                                      !detail::IsRef<T>::value>> {
  static void Read(const Json& j, T& v, ReadContext& c) {
    T out{};
    detail::ReadRecord(j, TypeIdOf<T>(), &out, c);
    v = std::move(out);
  }
  static Json Write(const T& v, WriteContext& c) { return detail::WriteRecord(TypeIdOf<T>(), &v, c); }
};

// ---- registered types -----------------------------------------------------------------------

enum class TypeKind { Component, Asset, Record, Enum };

/// What a field holds, for tools that edit values by hand (the inspector). A value's JSON form
/// says most of it; the kind adds what JSON cannot: a float that holds a whole number, a colour
/// among arrays of four numbers, an enumeration (with its members), a reference to an object.
/// Fields with their own reading and writing (Custom) and read-only ones are `Other`.
enum class FieldKind : std::uint8_t {
  Other, Bool, Int, Float, String, Enum, Vec2, Vec3, Vec4, Rotation, Color,
  ObjectRef, ComponentRef, Image, Template, Asset, List, Record
};

namespace detail {
template <typename V>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<V, bool>) {
    return FieldKind::Bool;
  } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>) {
    return FieldKind::Int;
  } else if constexpr (std::is_floating_point_v<V>) {
    return FieldKind::Float;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return FieldKind::String;
  } else if constexpr (std::is_enum_v<V>) {
    return FieldKind::Enum;
  } else if constexpr (std::is_same_v<V, Vec2>) {
    return FieldKind::Vec2;
  } else if constexpr (std::is_same_v<V, Vec3>) {
    return FieldKind::Vec3;
  } else if constexpr (std::is_same_v<V, Vec4>) {
    return FieldKind::Vec4;
  } else if constexpr (std::is_same_v<V, Quat>) {
    return FieldKind::Rotation;
  } else if constexpr (std::is_same_v<V, Color>) {
    return FieldKind::Color;
  } else if constexpr (std::is_same_v<V, Ref<SceneObject>> || std::is_same_v<V, Ref<Transform>>) {
    return FieldKind::ObjectRef;
  } else if constexpr (std::is_same_v<V, std::shared_ptr<Texture>>) {
    return FieldKind::Image;
  } else if constexpr (std::is_same_v<V, std::shared_ptr<const ObjectTemplate>> ||
                       std::is_same_v<V, ObjectTemplate>) {
    return FieldKind::Template;
  } else if constexpr (IsRef<V>::value) {
    if constexpr (std::is_base_of_v<Component, typename IsRef<V>::Target>) {
      return FieldKind::ComponentRef;
    } else {
      return FieldKind::Asset;
    }
  } else if constexpr (std::is_pointer_v<V>) {
    return FieldKind::Asset;
  } else if constexpr (IsVector<V>::value) {
    return FieldKind::List;
  } else if constexpr (std::is_class_v<V>) {
    return FieldKind::Record;
  } else {
    return FieldKind::Other;
  }
}

// The type an enumeration or record field names in the registry (for a list, its element's).
template <typename V>
TypeId ValueTypeOf() {
  if constexpr (IsVector<V>::value) {
    return ValueTypeOf<typename V::value_type>();
  } else if constexpr (KindOf<V>() == FieldKind::Enum || KindOf<V>() == FieldKind::Record) {
    return TypeIdOf<V>();
  } else {
    return nullptr;
  }
}

template <typename V>
constexpr FieldKind ElementKindOf() {
  if constexpr (IsVector<V>::value) {
    return KindOf<typename V::value_type>();
  } else {
    return FieldKind::Other;
  }
}
}  // namespace detail

/// One field of a registered type. `read` is empty for a field that is only written (dumped).
/// Both take a pointer to the registered type itself (not a base).
struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const void* self, WriteContext& ctx)> write;
  FieldKind kind = FieldKind::Other;
  FieldKind elementKind = FieldKind::Other;  // a list's elements
  TypeId valueType = nullptr;                // an enumeration's or record's (a list's element's)
  [[nodiscard]] bool ReadOnly() const { return !read; }
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Record;
  TypeId id = nullptr;
  std::type_index cppType = typeid(void);
  std::vector<FieldInfo> fields;

  // Components.
  std::function<Component&(SceneObject&)> addComponent;
  std::function<std::unique_ptr<Component>()> makeScratchComponent;
  std::function<void*(Component*)> fromComponent;
  // Data assets.
  std::function<std::unique_ptr<DataAsset>()> makeAsset;
  std::function<void*(DataAsset*)> fromAsset;
  // Enumerations: names in registration order.
  std::vector<std::pair<std::string, std::int64_t>> enumValues;

  [[nodiscard]] const FieldInfo* FindField(std::string_view fieldName) const;
};

/// Adds fields to a registered type; every call returns the builder so they chain.
template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  /// A public member (of T or of one of its bases), read and written with its codec.
  template <typename V, typename B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Field(std::string name, V B::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* self, const Json& j, ReadContext& c) {
      V value{};
      FieldCodec<V>::Read(j, value, c);
      static_cast<T*>(self)->*member = std::move(value);
    };
    f.write = [member](const void* self, WriteContext& c) -> Json {
      return FieldCodec<V>::Write(static_cast<const T*>(self)->*member, c);
    };
    Describe<V>(f);
    return Add(std::move(f));
  }

  /// Private state reached through a getter and a setter (member functions or callables taking
  /// the object first).
  template <typename Get, typename Set>
  TypeBuilder& Property(std::string name, Get get, Set set) {
    using V = std::decay_t<std::invoke_result_t<Get, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.read = [set](void* self, const Json& j, ReadContext& c) {
      V value{};
      FieldCodec<V>::Read(j, value, c);
      std::invoke(set, *static_cast<T*>(self), std::move(value));
    };
    f.write = [get](const void* self, WriteContext& c) -> Json {
      return FieldCodec<V>::Write(std::invoke(get, *static_cast<const T*>(self)), c);
    };
    Describe<V>(f);
    return Add(std::move(f));
  }

  /// A field that is dumped but never read (a grid of tiles dumped as their IDs).
  template <typename Write>
  TypeBuilder& ReadOnly(std::string name, Write write) {
    FieldInfo f;
    f.name = std::move(name);
    f.write = [write](const void* self, WriteContext& c) -> Json {
      if constexpr (std::is_invocable_v<Write, const T&, WriteContext&>) {
        return Json(std::invoke(write, *static_cast<const T*>(self), c));
      } else {
        using V = std::decay_t<std::invoke_result_t<Write, const T&>>;
        return FieldCodec<V>::Write(std::invoke(write, *static_cast<const T*>(self)), c);
      }
    };
    return Add(std::move(f));
  }

  /// A field with its own reading and writing: `read(T&, const Json&, ReadContext&)` calls
  /// ctx.Fail on a wrong value; `write(const T&, WriteContext&)` gives the JSON.
  TypeBuilder& Custom(std::string name, std::function<void(T&, const Json&, ReadContext&)> read,
                      std::function<Json(const T&, WriteContext&)> write) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [read = std::move(read)](void* self, const Json& j, ReadContext& c) {
      read(*static_cast<T*>(self), j, c);
    };
    f.write = [write = std::move(write)](const void* self, WriteContext& c) {
      return write(*static_cast<const T*>(self), c);
    };
    return Add(std::move(f));
  }

  [[nodiscard]] const TypeInfo& Info() const { return *info_; }

 private:
  template <typename V>
  static void Describe(FieldInfo& f) {
    f.kind = detail::KindOf<V>();
    f.elementKind = detail::ElementKindOf<V>();
    f.valueType = detail::ValueTypeOf<V>();
  }
  TypeBuilder& Add(FieldInfo f);
  TypeInfo* info_;
};

class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  template <typename T>
  TypeBuilder<T> RegisterComponent(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent<T>() needs a Component type");
    TypeInfo& info = Add<T>(std::move(name), TypeKind::Component);
    info.addComponent = [](SceneObject& o) -> Component& { return o.AddComponent<T>(); };
    info.makeScratchComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    return TypeBuilder<T>(info);
  }

  template <typename T>
  TypeBuilder<T> RegisterAsset(std::string name) {
    static_assert(std::is_base_of_v<DataAsset, T>, "RegisterAsset<T>() needs a DataAsset type");
    TypeInfo& info = Add<T>(std::move(name), TypeKind::Asset);
    info.makeAsset = []() -> std::unique_ptr<DataAsset> { return std::make_unique<T>(); };
    info.fromAsset = [](DataAsset* a) -> void* { return static_cast<T*>(a); };
    return TypeBuilder<T>(info);
  }

  template <typename T>
  TypeBuilder<T> RegisterRecord(std::string name) {
    static_assert(std::is_default_constructible_v<T>, "A record must be default-constructible");
    return TypeBuilder<T>(Add<T>(std::move(name), TypeKind::Record));
  }

  template <typename E>
  void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
    static_assert(std::is_enum_v<E>, "RegisterEnum<E>() needs an enumeration");
    TypeInfo& info = Add<E>(std::move(name), TypeKind::Enum);
    for (auto& [n, v] : values) info.enumValues.emplace_back(std::move(n), static_cast<std::int64_t>(v));
  }

  /// The type registered under a name, a type id (TypeIdOf<T>()), or a C++ type; null when none.
  [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
  [[nodiscard]] const TypeInfo* FindById(TypeId id) const;
  template <typename T>
  [[nodiscard]] const TypeInfo* Find() const {
    return FindById(TypeIdOf<T>());
  }
  /// The registered type of a live component (by its exact type) or data asset; null when none.
  [[nodiscard]] const TypeInfo* TypeOf(const Component& c) const;
  [[nodiscard]] const TypeInfo* TypeOf(const DataAsset& a) const;
  /// Every registered type, in registration order.
  [[nodiscard]] std::vector<const TypeInfo*> Types() const;

  /// Reads a JSON object of field values into `self` (a pointer to the registered type itself).
  /// Fields the object leaves out keep their values. An unknown field, a read-only field or a
  /// wrong value fails through `ctx`.
  void ReadFields(const TypeInfo& type, void* self, const Json& fields, ReadContext& ctx) const;
  /// Every field of `self`, by name, in registration order.
  [[nodiscard]] Json WriteFields(const TypeInfo& type, const void* self, WriteContext& ctx) const;

  /// Shorthands for live components and assets (null `TypeInfo` when the type is not registered).
  [[nodiscard]] Json WriteComponent(const Component& c, WriteContext& ctx) const;
  [[nodiscard]] Json WriteAsset(const DataAsset& a, WriteContext& ctx) const;

  /// Whether a component registered as `name` is a `T` (asks a scratch instance once, then
  /// remembers).
  [[nodiscard]] bool ComponentIsA(const std::string& name, const std::type_info& want,
                                  const std::function<bool(Component*)>& test) const;

 private:
  template <typename T>
  TypeInfo& Add(std::string name, TypeKind kind) {
    return AddInfo(std::move(name), kind, TypeIdOf<T>(), std::type_index(typeid(T)));
  }
  TypeInfo& AddInfo(std::string name, TypeKind kind, TypeId id, std::type_index cppType);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<TypeId, TypeInfo*> byId_;
  std::map<std::type_index, TypeInfo*> byCppType_;
  mutable std::map<std::pair<std::string, std::type_index>, bool> isACache_;
};

template <typename T>
TypeBuilder<T>& TypeBuilder<T>::Add(FieldInfo f) {
  HOPFILL_ASSERT(!info_->FindField(f.name), "A field was registered twice for the same type");
  info_->fields.push_back(std::move(f));
  return *this;
}

template <typename T>
bool ComponentNameIsA(const TypeRegistry& registry, const std::string& name) {
  return registry.ComponentIsA(name, typeid(T),
                               [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
}

}  // namespace engine
