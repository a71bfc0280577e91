/*
 * Tracks where in a JSON document a read stands, so that an error can name the exact value that
 * caused it. A Scope adds a token to the context's path for as long as it lives, Pointer joins the
 * tokens, and Fail throws a DataError carrying the result.
 */
#include "engine/data/read_context.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/data/json_reader.hpp"

namespace engine {

// The base is built before the members, so the text for what() is put together before both strings
// are moved from. Pointer "/scenes/1" with message "bad" gives "(/scenes/1): bad".
DataError::DataError(std::string pointer, std::string message)
    : std::runtime_error(pointer.empty() ? message : "(" + pointer + "): " + message),
      pointer_(std::move(pointer)),
      message_(std::move(message)) {}

// ---- contexts -------------------------------------------------------------------------------

ReadContext::ReadContext(const TypeRegistry& registry, DataResolver* resolver, Pass pass)
    : registry_(&registry), resolver_(resolver), pass_(pass) {}

std::string ReadContext::Pointer() const {
  std::string out;
  for (const std::string& token : path_) out += '/' + EscapePointerToken(token);
  return out;
}

void ReadContext::Fail(std::string message) const { throw DataError(Pointer(), std::move(message)); }

std::string ReadContext::Describe(const Json& value) const {
  if (value.is_number() && rawNumber_) {
    if (auto raw = rawNumber_(Pointer())) return *raw;
  }
  return DescribeJson(value);
}

ReadContext::Scope::Scope(ReadContext& ctx, std::string key) : ctx_(ctx) {
  ctx_.path_.push_back(std::move(key));
}
ReadContext::Scope::Scope(ReadContext& ctx, std::size_t index) : ctx_(ctx) {
  ctx_.path_.push_back(std::to_string(index));
}
// Removes whichever token is last, so scopes must end in reverse order of creation. This also runs
// while a DataError unwinds, by which time the error has its own copy of the pointer.
ReadContext::Scope::~Scope() { ctx_.path_.pop_back(); }

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = value.dump();
      if (s.size() > 60) {
        s.resize(57);
        s += "...";
      }
      return s;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return value.dump();
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    default:
      return "a value of an unknown kind";
  }
}

Json FloatJson(float v) {
  if (v == 0.0f) return 0.0;
  if (!std::isfinite(v)) return nullptr;
  return std::strtod(fmt::format("{}", v).c_str(), nullptr);
}

}  // namespace engine
