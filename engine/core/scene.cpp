/*
 * Answers queries about a scene from its roots down, passing over roots queued for destruction.
 */
#include "engine/core/scene.hpp"

namespace engine {

std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (SceneObject* o : roots_) {
    if (!o->IsDestroyQueued()) out.push_back(o);
  }
  return out;
}

std::vector<SceneObject*> Scene::AllObjectsInHierarchyOrder() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  std::vector<Transform*> stack;
  // The stack gives back the last pushed first, so siblings go in reversed: for A, B, A's whole
  // subtree comes out before B.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(&(*it)->Transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    // Its children are never pushed, so the whole subtree is left out.
    if (t->Object().IsDestroyQueued()) continue;
    out.push_back(&t->Object());
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

SceneObject* Scene::FindByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (SceneObject* root : roots_) {
    if (root->IsDestroyQueued() || root->Name() != head) continue;
    if (slash == std::string_view::npos) return root;
    // When the rest of the path is not found, the search goes on to later roots of the same name.
    if (Transform* t = root->Transform().Find(path.substr(slash + 1))) return &t->Object();
  }
  return nullptr;
}

}  // namespace engine
