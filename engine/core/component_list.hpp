#pragma once
// The components a scene object owns, in the order they were added. Nearly every object of a
// large board has exactly one, so the first is kept inline and only objects with more pay for a
// heap array.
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

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] Component* operator[](std::size_t i) const { return Data()[i]; }
  [[nodiscard]] Component* const* begin() const { return Data(); }
  [[nodiscard]] Component* const* end() const { return Data() + size_; }
  [[nodiscard]] std::span<Component* const> View() const { return {Data(), size_}; }

  void PushBack(std::unique_ptr<Component> c);
  /// Deletes the components for which `dead` holds, keeping the order of the rest.
  template <typename Pred>
  void EraseIf(Pred dead);
  /// Deletes every component, first to last; during that the list already reads as empty.
  void Clear();

 private:
  [[nodiscard]] Component** Data() const {
    return capacity_ <= 1 ? const_cast<Component**>(&one_) : many_;
  }
  static void Delete(Component* c);

  union {
    Component* one_ = nullptr;
    Component** many_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 1;
};

template <typename Pred>
void ComponentList::EraseIf(Pred dead) {
  Component** data = Data();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    if (dead(data[i])) {
      Delete(data[i]);
    } else {
      data[kept++] = data[i];
    }
  }
  size_ = static_cast<std::uint32_t>(kept);
}

}  // namespace engine
