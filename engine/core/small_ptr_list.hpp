#pragma once
// A list of pointers that keeps its first N inline and moves to a heap array beyond. A board's
// objects have at most two children each, and hundreds of thousands of heap blocks for lists that
// short would cost more than the objects' own fields.
#include <algorithm>
#include <cstdint>
#include <span>

namespace engine {

template <typename T, std::uint32_t N>
class SmallPtrList {
  static_assert(N >= 1, "keeps at least one pointer inline");

 public:
  SmallPtrList() = default;
  SmallPtrList(const SmallPtrList&) = delete;
  SmallPtrList& operator=(const SmallPtrList&) = delete;
  ~SmallPtrList() { FreeHeap(); }

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] T* operator[](std::size_t i) const { return Data()[i]; }
  [[nodiscard]] T* const* begin() const { return Data(); }
  [[nodiscard]] T* const* end() const { return Data() + size_; }
  [[nodiscard]] std::span<T* const> View() const { return {Data(), size_}; }

  void PushBack(T* p) {
    if (size_ == capacity_) {
      const std::uint32_t grown = std::max<std::uint32_t>(capacity_ * 2, 4);
      T** bigger = new T*[grown];
      std::copy_n(Data(), size_, bigger);
      FreeHeap();
      heap_ = bigger;
      capacity_ = grown;
    }
    Data()[size_++] = p;
  }

  /// Removes every entry for which `drop` holds, keeping the order of the rest.
  template <typename Pred>
  void EraseIf(Pred drop) {
    T** data = Data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (!drop(data[i])) data[kept++] = data[i];
    }
    size_ = static_cast<std::uint32_t>(kept);
  }
  void Erase(const T* p) {
    EraseIf([p](const T* e) { return e == p; });
  }

  /// Empties the list and gives back its heap array.
  void Clear() {
    FreeHeap();
    size_ = 0;
    capacity_ = N;
  }

 private:
  [[nodiscard]] T** Data() const { return capacity_ > N ? heap_ : const_cast<T**>(inline_); }
  void FreeHeap() {
    if (capacity_ > N) delete[] heap_;
  }

  union {
    T* inline_[N] = {};
    T** heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
};

}  // namespace engine
