#pragma once
// The components a scene object owns, in the order they were added. Nearly every object of a
// large board has exactly one, so the first is kept inline and only objects with more pay for a
// heap array.
#include <memory>
#include <span>

#include "engine/core/small_ptr_list.hpp"

namespace engine {

class Component;

class ComponentList {
 public:
  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() { Clear(); }

  [[nodiscard]] std::size_t size() const { return list_.size(); }
  [[nodiscard]] bool empty() const { return list_.empty(); }
  [[nodiscard]] Component* operator[](std::size_t i) const { return list_[i]; }
  [[nodiscard]] Component* const* begin() const { return list_.begin(); }
  [[nodiscard]] Component* const* end() const { return list_.end(); }
  [[nodiscard]] std::span<Component* const> View() const { return list_.View(); }

  void PushBack(std::unique_ptr<Component> c) { list_.PushBack(c.release()); }
  /// Deletes the components for which `dead` holds, keeping the order of the rest.
  template <typename Pred>
  void EraseIf(Pred dead) {
    list_.EraseIf([&dead](Component* c) {
      if (!dead(c)) return false;
      Delete(c);
      return true;
    });
  }
  /// Deletes every component, first to last; during that the list already reads as empty.
  void Clear();

 private:
  static void Delete(Component* c);
  SmallPtrList<Component, 1> list_;
};

}  // namespace engine
