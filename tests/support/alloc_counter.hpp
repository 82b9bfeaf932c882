#pragma once

#include <cstddef>

// Heap-allocation counting for test and benchmark programs that must show that some work
// allocates nothing. A program gets the counting allocator by linking `wumble_test_alloc` (an
// object library, so its replacement of the global allocation operators is linked exactly once);
// a program that includes this header without linking it fails to link.
namespace wumble::test {

// Allocations made through any form of global operator new (plain, array, nothrow, aligned) by
// every thread of the program since it started. A failed allocation counts too.
[[nodiscard]] std::size_t AllocationCount() noexcept;

// The allocations made by the program between this scope's construction and each call of
// Count(). Counting covers all threads: measure while no other thread works.
class AllocationScope {
  public:
    AllocationScope() noexcept : start_(AllocationCount()) {}

    [[nodiscard]] std::size_t Count() const noexcept { return AllocationCount() - start_; }

  private:
    std::size_t start_;
};

}  // namespace wumble::test
