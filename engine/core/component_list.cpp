#include "engine/core/component_list.hpp"

#include <vector>

#include "engine/core/component.hpp"

namespace engine {

void ComponentList::Delete(Component* c) { delete c; }

void ComponentList::Clear() {
  if (list_.empty()) return;
  const std::vector<Component*> doomed(list_.begin(), list_.end());
  list_.Clear();
  for (Component* c : doomed) Delete(c);
}

}  // namespace engine
