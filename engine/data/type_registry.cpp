/*
 * Keeps the descriptions of registered types and uses them to move values between JSON and
 * instances. AddInfo files each description under its name, id and C++ type; the lookups return
 * null for an unknown type. Reading and writing then go field by field through the functions
 * stored in each FieldInfo, on an untyped pointer that must belong to the given type.
 */
#include "engine/data/type_registry.hpp"

#include <fmt/format.h>

#include <string>

namespace engine {

// ---- the registry ---------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

TypeInfo& TypeRegistry::AddInfo(std::string name, TypeKind kind, TypeId id,
                                std::type_index cppType) {
  HOPFILL_ASSERT(!name.empty(), "A type was registered without a name");
  HOPFILL_ASSERT(!byName_.count(name), "Two types were registered under the same name");
  HOPFILL_ASSERT(!byId_.count(id), "The same type was registered twice");
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->kind = kind;
  info->id = id;
  info->cppType = cppType;
  // Taken before the move, which leaves info null. The maps can hold plain pointers because each
  // TypeInfo has its own allocation and stays put when types_ grows.
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  byName_[ref.name] = &ref;
  byId_[id] = &ref;
  byCppType_.emplace(cppType, &ref);
  return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindById(TypeId id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::TypeOf(const Component& c) const {
  // The component's own id is tried first. The fallback matches the exact dynamic type, so it does
  // not find a registered base class.
  if (const TypeInfo* t = FindById(c.Type())) return t;
  const auto it = byCppType_.find(std::type_index(typeid(c)));
  return it == byCppType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::TypeOf(const DataAsset& a) const {
  const auto it = byCppType_.find(std::type_index(typeid(a)));
  return it == byCppType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

void TypeRegistry::ReadFields(const TypeInfo& type, void* self, const Json& fields,
                              ReadContext& ctx) const {
  if (!fields.is_object()) {
    ctx.Fail(fmt::format("expected an object of {} fields, found {}", type.name,
                         DescribeJson(fields)));
  }
  for (const auto& [key, value] : fields.items()) {
    // Opened before the checks so that their errors point at this key. Keys come in sorted order,
    // not file order, and fields not mentioned keep their values. A failure throws at once,
    // leaving the fields before it already written.
    ReadContext::Scope scope(ctx, key);
    const FieldInfo* f = type.FindField(key);
    if (!f) ctx.Fail(fmt::format("{} has no field \"{}\"", type.name, key));
    if (f->ReadOnly()) ctx.Fail(fmt::format("{}.{} is read-only", type.name, key));
    f->read(self, value, ctx);
  }
}

Json TypeRegistry::WriteFields(const TypeInfo& type, const void* self, WriteContext& ctx) const {
  Json out = Json::object();
  for (const FieldInfo& f : type.fields) out[f.name] = f.write(self, ctx);
  return out;
}

Json TypeRegistry::WriteComponent(const Component& c, WriteContext& ctx) const {
  const TypeInfo* t = TypeOf(c);
  if (!t) return Json::object();
  return WriteFields(*t, t->fromComponent(const_cast<Component*>(&c)), ctx);
}

Json TypeRegistry::WriteAsset(const DataAsset& a, WriteContext& ctx) const {
  const TypeInfo* t = TypeOf(a);
  if (!t) return Json::object();
  return WriteFields(*t, t->fromAsset(const_cast<DataAsset*>(&a)), ctx);
}

bool TypeRegistry::ComponentIsA(const std::string& name, const std::type_info& want,
                                const std::function<bool(Component*)>& test) const {
  const auto key = std::make_pair(name, std::type_index(want));
  // The answer is cached per name and wanted type, so the test must depend on nothing else. False
  // for an unknown name is cached too, so register types before asking about them.
  if (const auto it = isACache_.find(key); it != isACache_.end()) return it->second;
  const TypeInfo* t = Find(name);
  bool result = false;
  if (t && t->kind == TypeKind::Component) {
    // The test needs a real object to look at, so a scratch component is made for it and released
    // at the end of this block.
    auto scratch = t->makeScratchComponent();
    result = test(scratch.get());
  }
  isACache_[key] = result;
  return result;
}

}  // namespace engine
