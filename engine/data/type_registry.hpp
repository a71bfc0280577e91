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
// The registry knows none of the types it holds: each room registers its own (engine/engine_types,
// game/game_types), and codecs for field types live in field_codecs.hpp.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/data/field_codecs.hpp"

namespace engine {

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

  /// The field added last reads its images (one, or each of a list) with at most `maxPixels`
  /// pixels, checked from each file's header before it is decoded: an image a board is built
  /// from is bounded by the board's cap, not by what a picture may have.
  TypeBuilder& MaxImagePixels(std::int64_t maxPixels) {
    HOPFILL_ASSERT(!info_->fields.empty() && info_->fields.back().read,
                   "MaxImagePixels follows the field it bounds");
    FieldInfo& f = info_->fields.back();
    f.read = [read = std::move(f.read), maxPixels](void* self, const Json& j, ReadContext& c) {
      const std::int64_t outer = c.ImagePixelLimit();
      c.SetImagePixelLimit(maxPixels);
      try {
        read(self, j, c);
      } catch (...) {
        c.SetImagePixelLimit(outer);
        throw;
      }
      c.SetImagePixelLimit(outer);
    };
    return *this;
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
