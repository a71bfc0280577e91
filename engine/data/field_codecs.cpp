/*
 * Converts single field values between JSON and C++ for the FieldCodec specialisations, which
 * mostly forward to the detail functions here. A reader tests the kind of JSON first and reports a
 * mismatch through ctx.Fail; the lines after such a call rely on it not returning. Larger values
 * are built from smaller ones: a colour or rotation goes through ReadFloats, then ReadFloat, then
 * ReadDouble, while records go back to the type registry, which handles their fields. Object
 * paths, images, templates and assets are looked up through the context's resolver, so reading a
 * non-null one fails where the context has none.
 */
#include "engine/data/field_codecs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/type_registry.hpp"

namespace engine {

// ---- scalar codecs --------------------------------------------------------------------------

namespace detail {

void ReadBool(const Json& j, bool& out, ReadContext& ctx) {
  // The kind is tested before the get, so 0, 1 and "true" are refused with a message that
  // describes the value.
  if (!j.is_boolean()) ctx.Fail(ctx.Describe(j) + " is not true or false");
  out = j.get<bool>();
}

namespace {
// The whole number a JSON integer holds, when it fits 64 signed bits. A number written with a
// fraction or an exponent is never one: an integer field says so in the file.
std::optional<std::int64_t> WholeNumber(const Json& j) {
  // Unsigned first: nlohmann counts an unsigned number as an integer too.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    // 9223372036854775807 passes; 9223372036854775808 is one too many and would turn negative in
    // the cast below.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  // In parsed text only integers with a minus sign get this far, and they already fit; nlohmann
  // stores the others as unsigned. A float matches neither test, so 1.0 and 1e3 give no value.
  if (j.is_number_integer()) return j.get<std::int64_t>();
  return std::nullopt;
}
}  // namespace

void ReadInt32(const Json& j, std::int32_t& out, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail(ctx.Describe(j) + " is not a number; expected a 32-bit integer");
  const auto whole = WholeNumber(j);
  // The empty case is tested first because the two range tests dereference the optional.
  // 2147483647 passes and 2147483648 fails.
  if (!whole || *whole < std::numeric_limits<std::int32_t>::min() ||
      *whole > std::numeric_limits<std::int32_t>::max()) {
    ctx.Fail(ctx.Describe(j) + " is not a 32-bit integer");
  }
  out = static_cast<std::int32_t>(*whole);
}

void ReadInt64(const Json& j, std::int64_t& out, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail(ctx.Describe(j) + " is not a number; expected a 64-bit integer");
  const auto whole = WholeNumber(j);
  if (!whole) ctx.Fail(ctx.Describe(j) + " is not a 64-bit integer");
  out = *whole;
}

// Integers are accepted too. One beyond 2^53 may be rounded, since a double cannot hold every
// whole number of that size.
void ReadDouble(const Json& j, double& out, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail(ctx.Describe(j) + " is not a number");
  out = j.get<double>();
  // The value is already stored when this test runs, so after a failure the target may hold an
  // infinity or a NaN.
  if (!std::isfinite(out)) ctx.Fail(ctx.Describe(j) + " is not a finite number");
}

void ReadFloat(const Json& j, float& out, ReadContext& ctx) {
  double d = 0;
  ReadDouble(j, d, ctx);
  // The range is tested while the value is still a double: 1e39 is a fine double but lies above
  // the largest float, about 3.4e38. Extra digits are no error; the cast simply rounds them.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    ctx.Fail(ctx.Describe(j) + " does not fit a 32-bit float");
  }
  out = static_cast<float>(d);
}

void ReadString(const Json& j, std::string& out, ReadContext& ctx) {
  if (!j.is_string()) ctx.Fail(ctx.Describe(j) + " is not a string");
  out = j.get<std::string>();
}

// Fills `out` from an array of minCount to maxCount numbers. The caller provides room for maxCount
// floats, and slots beyond the array's length keep what they held, which is how a colour gets its
// default alpha. `what` is the expected form as shown in the error.
void ReadFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount,
                ReadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    ctx.Fail(fmt::format("expected {}, found {}", what, ctx.Describe(j)));
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    // The scope lives for one turn of the loop, so the index applies to this element only.
    ReadContext::Scope scope(ctx, i);
    ReadFloat(j[i], out[i], ctx);
  }
}

Json WriteFloats(const float* values, std::size_t count) {
  Json out = Json::array();
  for (std::size_t i = 0; i < count; ++i) out.push_back(FloatJson(values[i]));
  return out;
}

// Accepts a member's exact name, or its number as a 32-bit integer. Both are looked up in the
// registered members, and a failed lookup lists the choices in the error. The enumeration must be
// registered before any field of its type is read.
void ReadEnum(const Json& j, TypeId type, std::int64_t& out, ReadContext& ctx) {
  const TypeInfo* info = ctx.Registry().FindById(type);
  HOPFILL_ASSERT(info && info->kind == TypeKind::Enum,
                 "An enumeration field was read before its enumeration was registered");
  if (j.is_string()) {
    const auto name = j.get<std::string>();
    for (const auto& [n, v] : info->enumValues) {
      if (n == name) {
        out = v;
        return;
      }
    }
    std::string names;
    for (const auto& [n, v] : info->enumValues) names += (names.empty() ? "" : ", ") + n;
    ctx.Fail(fmt::format("{} is not a {} (one of {})", ctx.Describe(j), info->name, names));
  }
  if (j.is_number()) {
    std::int32_t v = 0;
    // Reading through ReadInt32 refuses 1.0 and numbers outside 32 bits before any member is
    // compared.
    ReadInt32(j, v, ctx);
    // A number names a member too, but only one the enumeration has: any other would be
    // carried into the game and fail far from the file.
    std::string names;
    for (const auto& [n, value] : info->enumValues) {
      if (value == v) {
        out = v;
        return;
      }
      names += fmt::format("{}{} {}", names.empty() ? "" : ", ", value, n);
    }
    ctx.Fail(fmt::format("{} is not a {} (one of {})", v, info->name, names));
  }
  ctx.Fail(fmt::format("{} is not a {} name or number", ctx.Describe(j), info->name));
}

// Gives the first registered name that has this value, so of two names sharing a number the
// earlier is written. An unregistered type or a value without a member falls back to the plain
// number, which ReadEnum refuses when no member has it.
Json WriteEnum(TypeId type, std::int64_t value, const TypeRegistry& registry) {
  if (const TypeInfo* info = registry.FindById(type)) {
    for (const auto& [n, v] : info->enumValues) {
      if (v == value) return n;
    }
  }
  return value;
}

// `out` must point to a live object of the very type that `type` identifies, since the pointer
// carries no type of its own. The record codec passes a fresh local and moves it into the field
// only after this returns.
void ReadRecord(const Json& j, TypeId type, void* out, ReadContext& ctx) {
  const TypeInfo* info = ctx.Registry().FindById(type);
  HOPFILL_ASSERT(info && info->kind == TypeKind::Record,
                 "A record field was read before its record type was registered");
  ctx.Registry().ReadFields(*info, out, j, ctx);
}

Json WriteRecord(TypeId type, const void* value, WriteContext& ctx) {
  const TypeInfo* info = ctx.Registry().FindById(type);
  HOPFILL_ASSERT(info && info->kind == TypeKind::Record,
                 "A record field was written before its record type was registered");
  return ctx.Registry().WriteFields(*info, value, ctx);
}

// The null result has two meanings: the file said null, or the check pass found a valid
// declaration. `isNull` tells them apart. In the apply pass `componentCheck` is not run; the
// component codec then looks for the component on the live object itself.
SceneObject* ReadObjectPath(const Json& j, ReadContext& ctx, bool& isNull,
                            const std::function<bool(const std::string&)>& componentCheck) {
  isNull = j.is_null();
  if (isNull) return nullptr;
  if (!j.is_string()) ctx.Fail(ctx.Describe(j) + " is not an object path or null");
  const auto path = j.get<std::string>();
  DataResolver* r = ctx.Resolver();
  if (!r) ctx.Fail("a reference " + ctx.Describe(j) + " cannot be resolved here");
  // The check pass works on declarations: it gets the object's component type names and touches no
  // live object. One name that satisfies the check is enough.
  if (ctx.Checking()) {
    std::string error;
    const auto declared = r->DeclaredObject(path, error);
    if (!declared) ctx.Fail(error.empty() ? "no object at path " + ctx.Describe(j) : error);
    if (componentCheck &&
        std::none_of(declared->begin(), declared->end(), componentCheck)) {
      ctx.Fail("the object " + ctx.Describe(j) + " has no component of the field's type");
    }
    return nullptr;
  }
  SceneObject* o = r->FindObject(path);
  if (!o) ctx.Fail("no object at path " + ctx.Describe(j));
  return o;
}

Json WriteObjectPath(const SceneObject* object) {
  if (!object || !object->IsAlive()) return nullptr;
  return object->Transform().Path();
}

// The path known to the write context wins over the one from the live transform. A null or dead
// object is written as null, so its transform is not asked for.
Json WriteObjectPath(const SceneObject* object, const WriteContext& ctx) {
  if (!object || !object->IsAlive()) return nullptr;
  if (const std::string* path = ctx.PathOf(object)) return *path;
  return object->Transform().Path();
}

std::shared_ptr<Texture> ReadImage(const Json& j, ReadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail(ctx.Describe(j) + " is not an image file or null");
  DataResolver* r = ctx.Resolver();
  if (!r) ctx.Fail("an image " + ctx.Describe(j) + " cannot be loaded here");
  std::string error;
  // The context's pixel limit goes along with the request. If the resolver gives no image and no
  // reason, the error falls back to a plain "no image" message.
  auto image = r->Image(j.get<std::string>(), ctx.ImagePixelLimit(), error);
  if (!image) ctx.Fail(error.empty() ? "no image " + ctx.Describe(j) : error);
  return image;
}

// Writes null when there is no resolver or when it has no file name for the texture, so such an
// image is not restored by reading the result back.
Json WriteImage(const std::shared_ptr<Texture>& image, WriteContext& ctx) {
  if (!image || !ctx.Resolver()) return nullptr;
  const std::string file = ctx.Resolver()->ImageFile(*image);
  if (file.empty()) return nullptr;
  return file;
}

std::shared_ptr<const ObjectTemplate> ReadTemplate(const Json& j, ReadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail(ctx.Describe(j) + " is not a template file or null");
  DataResolver* r = ctx.Resolver();
  if (!r) ctx.Fail("a template " + ctx.Describe(j) + " cannot be loaded here");
  std::string error;
  auto t = r->Template(j.get<std::string>(), error);
  if (!t) ctx.Fail(error.empty() ? "no template " + ctx.Describe(j) : error);
  return t;
}

// `isWanted` is called only with a non-null asset. It lets this untemplated function reject an
// asset of the wrong class, and the error names the type that was found.
DataAsset* ReadAsset(const Json& j, ReadContext& ctx,
                     const std::function<bool(DataAsset*)>& isWanted) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail(ctx.Describe(j) + " is not a data asset file or null");
  DataResolver* r = ctx.Resolver();
  if (!r) ctx.Fail("a data asset " + ctx.Describe(j) + " cannot be found here");
  std::string error;
  DataAsset* a = r->Asset(j.get<std::string>(), error);
  if (!a) ctx.Fail(error.empty() ? "no data asset " + ctx.Describe(j) : error);
  if (!isWanted(a)) {
    const TypeInfo* got = ctx.Registry().TypeOf(*a);
    ctx.Fail(fmt::format("the data asset {} is a {}, not the field's type", ctx.Describe(j),
                         got ? got->name : "type that is not registered"));
  }
  return a;
}

}  // namespace detail

void FieldCodec<Quat>::Read(const Json& j, Quat& v, ReadContext& c) {
  Vec3 euler{0.0f};
  // Reads into x, y and z through a pointer to x, so the three must lie next to each other as
  // floats.
  detail::ReadFloats(j, &euler.x, 3, 3, c, "[x, y, z] in degrees");
  v = QuatFromEuler(euler);
}

// The angles are worked out from the quaternion, so they may differ from those in the file while
// giving the same rotation.
Json FieldCodec<Quat>::Write(const Quat& v, WriteContext&) {
  const Vec3 e = EulerFromQuat(v);
  return detail::WriteFloats(&e.x, 3);
}

void FieldCodec<Color>::Read(const Json& j, Color& v, ReadContext& c) {
  // Alpha starts at 1 and is overwritten only by a fourth number: [1, 0, 0] becomes (1, 0, 0, 1).
  // Writing always gives four numbers.
  float rgba[4] = {0, 0, 0, 1};
  detail::ReadFloats(j, rgba, 3, 4, c, "[r, g, b] or [r, g, b, a]");
  v = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
}

Json FieldCodec<Color>::Write(const Color& v, WriteContext&) {
  const float rgba[4] = {v.r, v.g, v.b, v.a};
  return detail::WriteFloats(rgba, 4);
}

void FieldCodec<std::vector<bool>>::Read(const Json& j, std::vector<bool>& v, ReadContext& c) {
  if (!j.is_array()) c.Fail("expected an array, found " + c.Describe(j));
  // Elements gather in a local vector, so a bad element leaves the field as it was.
  std::vector<bool> out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope scope(c, i);
    // ReadBool needs a real bool to refer to, and an element of std::vector<bool> is only a proxy.
    bool b = false;
    detail::ReadBool(j[i], b, c);
    out.push_back(b);
  }
  v = std::move(out);
}

Json FieldCodec<std::vector<bool>>::Write(const std::vector<bool>& v, WriteContext&) {
  Json out = Json::array();
  for (bool b : v) out.push_back(b);
  return out;
}

}  // namespace engine
