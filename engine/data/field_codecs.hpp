#pragma once
// How one field's value is read from and written to JSON, type by type (FieldCodec<T>).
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
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/data/read_context.hpp"

namespace engine {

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

}  // namespace engine
