#pragma once
// Counts every allocation of the benchmark program it is included in (once, in one file): the
// replaced global operator new adds to gAllocations, so a benchmark can report, and insist on,
// allocations per iteration.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::size_t gAllocations = 0;
}  // namespace

// GCC sees the free() in these replacements next to inlined calls of the library's new and calls
// them mismatched; they are the replacements, so both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
