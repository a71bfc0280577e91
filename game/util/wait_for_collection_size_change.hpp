#pragma once
// A routine wait that ends when a collection's size changes:
//
//   co_await hopfill::WaitForCollectionSizeChange(enemies);   // until one is added or removed
//
// The size is recorded when the wait is made; the routine resumes in the first frame (from the
// next one on) whose check finds a different size, larger or smaller. A size that changes and
// comes back between two checks goes unnoticed. The collection must outlive the wait.
#include <cstddef>

#include "engine/routine/routine.hpp"

namespace hopfill {

class WaitForCollectionSizeChange : public engine::WaitUntil {
 public:
  template <typename Collection>
  explicit WaitForCollectionSizeChange(const Collection& a)
      : engine::WaitUntil(SizeChanged(a, a.size())) {}

 private:
  template <typename Collection>
  static auto SizeChanged(const Collection& a, std::size_t recorded) {
    return [&a, recorded] { return static_cast<std::size_t>(a.size()) != recorded; };
  }
};

}  // namespace hopfill
