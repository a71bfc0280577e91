/*
 * Grows and empties the one-word list. The first component sits in the word itself; the second
 * moves both to a heap array of 4, which doubles when full.
 */
#include "engine/core/component_list.hpp"

#include <algorithm>

#include "engine/core/component.hpp"

namespace engine {

// Defined here because deleting needs the complete Component type, which the header only declares.
void ComponentList::Delete(Component* c) { delete c; }

void ComponentList::PushBack(std::unique_ptr<Component> c) {
  Many* m = AsMany();
  if (!m) {
    if (!word_) {
      word_ = c.release();
      return;
    }
    auto made = std::make_unique<Many>();
    made->capacity = 4;
    made->items = std::make_unique<Component*[]>(made->capacity);
    made->items[made->size++] = word_;
    m = made.release();
    SetMany(m);
  }
  if (m->size == m->capacity) {
    const std::uint32_t grown = m->capacity * 2;
    auto bigger = std::make_unique<Component*[]>(grown);
    std::copy_n(m->items.get(), m->size, bigger.get());
    m->items = std::move(bigger);
    m->capacity = grown;
  }
  // Released only after any allocation, so if one throws, the caller's component is still owned
  // and freed.
  m->items[m->size++] = c.release();
}

void ComponentList::Clear() {
  if (!AsMany()) {
    Component* one = word_;
    word_ = nullptr;
    if (one) Delete(one);
    return;
  }
  const std::unique_ptr<Many> many(AsMany());
  word_ = nullptr;
  for (std::uint32_t i = 0; i < many->size; ++i) Delete(many->items[i]);
}

}  // namespace engine
