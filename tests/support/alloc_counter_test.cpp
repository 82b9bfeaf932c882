// The counting allocator: every form of global operator new counts once and gives usable memory
// of the requested alignment, failures follow the language's rules, and counts from many threads
// are not lost.
#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace wumble::test {
namespace {

// A null pointer counts as aligned here, since 0 leaves no remainder, so the form test checks for
// null separately.
bool AlignedTo(const void* p, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// One row of the table: a label for failure messages, the alignment the address must have, and the
// round trip to measure. The address from run belongs to a block already freed, so it may be
// compared but not read through.
struct FormCase {
    const char* name;
    std::size_t alignment;
    // Allocates through one form, writes the whole block, frees it through the matching form and
    // answers the address it had.
    std::function<const void*()> run;
};

// Writes all of the requested bytes, so a block shorter than asked for is really overrun. The size
// is handed to release as well, which lets the sized delete forms receive the value used for the
// allocation; the other forms ignore it. A null result skips both the writing and the release and
// is returned for the caller to check.
template <class New, class Delete>
const void* RoundTrip(std::size_t size, New allocate, Delete release) {
    void* p = allocate(size);
    if (p != nullptr) {
        auto* bytes = static_cast<unsigned char*>(p);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<unsigned char>(i);
        }
        release(p, size);
    }
    return p;
}

// Each row pairs one form of new with a delete form that matches it, so the deallocation functions
// are exercised too, although only allocations are counted.
TEST(AllocCounter, EveryFormCountsOnceWithItsAlignment) {
    constexpr std::align_val_t k64{64};
    constexpr std::align_val_t k4096{4096};
    // The table is built before any scope opens, so what the vector and the function objects
    // allocate stays out of the counts.
    const std::vector<FormCase> cases = {
        {"plain", alignof(std::max_align_t),
         [] {
             return RoundTrip(
                 24, [](std::size_t n) { return ::operator new(n); },
                 [](void* p, std::size_t) { ::operator delete(p); });
         }},
        {"plain sized delete", alignof(std::max_align_t),
         [] {
             return RoundTrip(
                 40, [](std::size_t n) { return ::operator new(n); },
                 [](void* p, std::size_t n) { ::operator delete(p, n); });
         }},
        {"array", alignof(std::max_align_t),
         [] {
             return RoundTrip(
                 100, [](std::size_t n) { return ::operator new[](n); },
                 [](void* p, std::size_t) { ::operator delete[](p); });
         }},
        {"array sized delete", alignof(std::max_align_t),
         [] {
             return RoundTrip(
                 100, [](std::size_t n) { return ::operator new[](n); },
                 [](void* p, std::size_t n) { ::operator delete[](p, n); });
         }},
        {"nothrow", alignof(std::max_align_t),
         [] {
             return RoundTrip(
                 8, [](std::size_t n) { return ::operator new(n, std::nothrow); },
                 [](void* p, std::size_t) { ::operator delete(p, std::nothrow); });
         }},
        {"array nothrow", alignof(std::max_align_t),
         [] {
             return RoundTrip(
                 8, [](std::size_t n) { return ::operator new[](n, std::nothrow); },
                 [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); });
         }},
        {"aligned", 64,
         [k64] {
             return RoundTrip(
                 72, [k64](std::size_t n) { return ::operator new(n, k64); },
                 [k64](void* p, std::size_t) { ::operator delete(p, k64); });
         }},
        {"aligned sized delete", 4096,
         [k4096] {
             // 10 bytes at alignment 4096: the size need not be a multiple of the alignment.
             return RoundTrip(
                 10, [k4096](std::size_t n) { return ::operator new(n, k4096); },
                 [k4096](void* p, std::size_t n) { ::operator delete(p, n, k4096); });
         }},
        {"array aligned", 64,
         [k64] {
             return RoundTrip(
                 300, [k64](std::size_t n) { return ::operator new[](n, k64); },
                 [k64](void* p, std::size_t) { ::operator delete[](p, k64); });
         }},
        {"array aligned sized delete", 4096,
         [k4096] {
             return RoundTrip(
                 5000, [k4096](std::size_t n) { return ::operator new[](n, k4096); },
                 [k4096](void* p, std::size_t n) { ::operator delete[](p, n, k4096); });
         }},
        {"aligned nothrow", 64,
         [k64] {
             return RoundTrip(
                 1, [k64](std::size_t n) { return ::operator new(n, k64, std::nothrow); },
                 [k64](void* p, std::size_t) { ::operator delete(p, k64, std::nothrow); });
         }},
        {"array aligned nothrow", 4096,
         [k4096] {
             return RoundTrip(
                 1, [k4096](std::size_t n) { return ::operator new[](n, k4096, std::nothrow); },
                 [k4096](void* p, std::size_t) { ::operator delete[](p, k4096, std::nothrow); });
         }},
    };
    for (const FormCase& c : cases) {
        const AllocationScope scope;
        const void* p = c.run();
        // Read before the expectations, whose own allocations would otherwise be able to enter the
        // count.
        const std::size_t count = scope.Count();
        EXPECT_EQ(count, 1u) << c.name;
        EXPECT_NE(p, nullptr) << c.name;
        EXPECT_TRUE(AlignedTo(p, c.alignment)) << c.name;
    }
}

// An alignment of 128 is above what plain operator new promises, so these new expressions pick the
// align_val_t overloads by themselves. The array of three is a single allocation, which makes the
// expected count 2 and not 4.
TEST(AllocCounter, NewExpressionsOfOverAlignedTypesAreCounted) {
    struct alignas(128) Block {
        unsigned char bytes[128];
    };
    const AllocationScope scope;
    Block* one = new Block{};
    Block* many = new Block[3]{};
    const std::size_t count = scope.Count();
    // Each Block fills 128 bytes, so many + 2 lies 256 bytes past many and must be aligned as
    // well.
    const bool aligned = AlignedTo(one, 128) && AlignedTo(many, 128) && AlignedTo(many + 2, 128);
    delete one;
    delete[] many;
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(aligned);
}

// Allocate raises a size of 0 to 1. Both blocks are still held when their addresses are compared;
// had the first been freed earlier, the second could rightly have reused its address.
TEST(AllocCounter, ZeroBytesGiveDistinctAddresses) {
    const AllocationScope scope;
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    const std::size_t count = scope.Count();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
    EXPECT_EQ(count, 2u);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC reports the address sanitizer through a predefined macro, Clang through __has_feature, so
// both are asked.
#define WUMBLE_HUGE_ALLOCATIONS_ABORT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WUMBLE_HUGE_ALLOCATIONS_ABORT 1
#endif
#endif

#ifndef WUMBLE_HUGE_ALLOCATIONS_ABORT
int g_handlerCalls = 0;
// Allocate retries for as long as a handler is installed. A handler that returned without removing
// itself would keep an impossible request looping forever.
void GiveUp() {
    ++g_handlerCalls;
    std::set_new_handler(nullptr);  // nothing to free: the next failure is final
}
#endif

// Three requests fail in turn: a throwing one with a handler, an aligned nothrow one with a
// handler, and a nothrow one without. The handler therefore runs once, then a second time, then
// not at all.
TEST(AllocCounter, OutOfMemoryConsultsTheHandlerThenThrowsOrAnswersNull) {
#ifdef WUMBLE_HUGE_ALLOCATIONS_ABORT
    GTEST_SKIP() << "the address sanitizer aborts on impossible allocations";
#else
    // About half of the size_t range, more than a process can be given, so the request fails
    // without using up real memory.
    constexpr std::size_t kImpossible = std::numeric_limits<std::size_t>::max() / 2;
    const std::new_handler previous = std::set_new_handler(&GiveUp);
    g_handlerCalls = 0;
    const AllocationScope scope;
    bool threw = false;
    try {
        ::operator delete(::operator new(kImpossible));
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    // Kept apart from the final total so the throwing request's single handler call can be checked
    // alone.
    const int throwingCalls = g_handlerCalls;
    // GiveUp removed itself during the first request, so it has to be installed again for the
    // second.
    std::set_new_handler(&GiveUp);
    void* none = ::operator new (kImpossible, std::align_val_t{64}, std::nothrow);
    void* noneAtAll = ::operator new[](kImpossible, std::nothrow);  // no handler installed now
    const std::size_t count = scope.Count();
    // The handler is global to the program, so the earlier one is put back before the results are
    // checked.
    std::set_new_handler(previous);
    EXPECT_TRUE(threw);
    EXPECT_EQ(throwingCalls, 1);
    EXPECT_EQ(g_handlerCalls, 2);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(noneAtAll, nullptr);
    // The count goes up on entry, outside the retry loop, so the two requests that were tried
    // twice still add one each.
    EXPECT_EQ(count, 3u);
#endif
}

// The threads wait at a gate and are released together, so their increments of the shared counter
// overlap as much as possible.
TEST(AllocCounter, CountsFromManyThreadsAreNotLost) {
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    std::atomic<int> ready{0};
    std::atomic<bool> start{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ready, &start] {
            ready.fetch_add(1);
            while (!start.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kEach; ++i) {
                ::operator delete(::operator new(16));
            }
        });
    }
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    // Opened only after every thread has reported ready, because creating threads allocates too.
    const AllocationScope scope;
    start.store(true);
    // Joining makes all increments of the finished threads visible here, even though the counter
    // uses relaxed ordering.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 8 threads with 20000 allocations each give 160000; the deletes add nothing.
    EXPECT_EQ(scope.Count(), static_cast<std::size_t>(kThreads) * kEach);
}

}  // namespace
}  // namespace wumble::test
