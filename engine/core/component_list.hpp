#pragma once
// The components a scene object owns, in the order they were added, in one word: nearly every
// object of a large board has exactly one component, kept in that word; an object with more keeps
// them in a heap array that the word points to, marked by its low bit (both kinds of pointer are
// aligned, so the bit is free).
#include <cstdint>
#include <memory>
#include <span>

namespace engine {

class Component;

class ComponentList {
 public:
  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() { Clear(); }

  [[nodiscard]] std::size_t size() const { return View().size(); }
  [[nodiscard]] bool empty() const { return word_ == nullptr; }
  [[nodiscard]] Component* operator[](std::size_t i) const { return View()[i]; }
  [[nodiscard]] Component* const* begin() const { return View().data(); }
  [[nodiscard]] Component* const* end() const { return View().data() + View().size(); }
  [[nodiscard]] std::span<Component* const> View() const {
    if (const Many* m = AsMany()) return {m->items.get(), m->size};
    return {&word_, word_ ? 1u : 0u};
  }

  void PushBack(std::unique_ptr<Component> c);
  /// Deletes the components for which `dead` holds, keeping the order of the rest.
  template <typename Pred>
  void EraseIf(Pred dead);
  /// Deletes every component, first to last; during that the list already reads as empty.
  void Clear();

 private:
  struct Many {
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::unique_ptr<Component*[]> items;
  };
  [[nodiscard]] Many* AsMany() const {
    const auto bits = reinterpret_cast<std::uintptr_t>(word_);
    return (bits & 1u) ? reinterpret_cast<Many*>(bits & ~std::uintptr_t{1}) : nullptr;
  }
  void SetMany(Many* m) {
    word_ = reinterpret_cast<Component*>(reinterpret_cast<std::uintptr_t>(m) | 1u);
  }
  static void Delete(Component* c);

  Component* word_ = nullptr;  // null, the one component, or a tagged Many*
};

template <typename Pred>
void ComponentList::EraseIf(Pred dead) {
  if (Many* m = AsMany()) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m->size; ++i) {
      if (dead(m->items[i])) {
        Delete(m->items[i]);
      } else {
        m->items[kept++] = m->items[i];
      }
    }
    m->size = kept;
  } else if (word_ && dead(word_)) {
    Component* c = word_;
    word_ = nullptr;
    Delete(c);
  }
}

}  // namespace engine
