/*
 * Keeps one table from type and method names to click actions, which Add fills and Find reads.
 */
#include "engine/ui/click_actions.hpp"

#include <map>
#include <utility>

namespace engine {
namespace {

std::map<std::pair<std::string, std::string>, ClickActions::Action, std::less<>>& Table() {
  // Built on first use, so registrations made during static initialisation find it ready.
  static std::map<std::pair<std::string, std::string>, ClickActions::Action, std::less<>> table;
  return table;
}

}  // namespace

void ClickActions::Add(std::string typeName, std::string method, Action action) {
  Table()[{std::move(typeName), std::move(method)}] = std::move(action);
}

const ClickActions::Action* ClickActions::Find(std::string_view typeName, std::string_view method) {
  const auto it = Table().find(std::pair<std::string, std::string>(typeName, method));
  return it == Table().end() ? nullptr : &it->second;
}

}  // namespace engine
