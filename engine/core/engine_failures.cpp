// What the engine does when a hook, a routine or a frame callback throws: one error line naming
// the object's path, the component's type and the hook, then only a count of repeats (at 10,
// 100, ... times and at quit). It never stops the frame.
#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

/// The class name of a component or asset as written in code, without its namespaces
/// ("hopfill::MapGeneration" -> "MapGeneration"), as the data files name types.
std::string TypeNameOf(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  const auto angle = name.find('<');
  const auto colons = name.rfind("::", angle);
  if (colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

/// The message of the exception being handled.
std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

bool IsPowerOfTen(std::uint64_t n) {
  while (n >= 10 && n % 10 == 0) n /= 10;
  return n == 1;
}

}  // namespace

void Engine::HookFailed(const Component& c, std::string_view hook) {
  Failed(fmt::format("{}#{}", c.serial_, hook), [&] {
    return fmt::format("{} of {} on \"{}\"", hook, TypeNameOf(typeid(c)), c.Transform().Path());
  });
}

void Engine::AssetHookFailed(const DataAsset& asset, std::string_view hook) {
  Failed(fmt::format("asset{}#{}", static_cast<const void*>(&asset), hook), [&] {
    const std::string& file = asset.SourceFile();
    return fmt::format("{} of the data asset {} \"{}\"", hook, TypeNameOf(typeid(asset)),
                       file.empty() ? asset.Name() : file);
  });
}

void Engine::CallbackFailed(std::string_view where) {
  Failed(fmt::format("callback:{}", where), [where] { return std::string(where); });
}

void Engine::Failed(const std::string& key, const std::function<std::string()>& where) {
  const std::string what = CurrentErrorText();
  ++hookFailures_;
  FailureSite& site = failures_[key];
  ++site.count;
  if (site.count == 1) {
    site.where = where();
    site.logged = 1;
    Log::Error("{} failed: {}", site.where, what);
  } else if (IsPowerOfTen(site.count)) {
    site.logged = site.count;
    Log::Error("{} has failed {} times", site.where, site.count);
  }
}

}  // namespace engine
