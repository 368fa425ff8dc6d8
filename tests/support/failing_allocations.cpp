/*
 * Replaces the global operator new and delete with versions on malloc and free, so that one chosen
 * allocation throws. Arming sets a count that each allocation here lowers; the one that finds 1
 * throws and leaves 0, so later ones go through.
 */
#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations still to go before the failure; 0: none armed.
std::atomic<std::size_t> countdown{0};
std::atomic<bool> failed{false};

void* allocate(std::size_t size) {
    std::size_t left = countdown.load();
    // A failed exchange reloads left, so no two threads take the same count; 0 is never lowered,
    // as it would wrap around.
    while (left != 0 && !countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) {
        failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace test_allocations {

void fail_allocation(std::size_t n) {
    failed = false;
    countdown = n;
}

bool allocation_failed() { return failed; }

}  // namespace test_allocations

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
