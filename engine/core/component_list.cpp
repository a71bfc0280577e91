#include "engine/core/component_list.hpp"

#include <algorithm>

#include "engine/core/component.hpp"

namespace engine {

void ComponentList::Delete(Component* c) { delete c; }

void ComponentList::PushBack(std::unique_ptr<Component> c) {
  if (size_ == capacity_) {
    const std::uint32_t grown = capacity_ < 4 ? 4 : capacity_ * 2;
    auto** bigger = new Component*[grown];
    std::copy_n(Data(), size_, bigger);
    if (capacity_ > 1) delete[] many_;
    many_ = bigger;
    capacity_ = grown;
  }
  Data()[size_++] = c.release();
}

void ComponentList::Clear() {
  Component** data = Data();
  const std::size_t n = size_;
  size_ = 0;
  for (std::size_t i = 0; i < n; ++i) Delete(data[i]);
  if (capacity_ > 1) delete[] many_;
  one_ = nullptr;
  capacity_ = 1;
}

}  // namespace engine
