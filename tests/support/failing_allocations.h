// Allocation failures on demand, for tests of what a thrown std::bad_alloc leaves
// behind: a test program that links failing_allocations.cpp gets a global operator new
// that fails the n-th allocation after fail_allocation(n) was called, once.
#pragma once

#include <cstddef>

namespace test_allocations {

// The `n`-th allocation from now on (1: the next one) throws std::bad_alloc; 0 disarms.
void fail_allocation(std::size_t n);
// Whether the armed failure has happened since fail_allocation.
bool allocation_failed();

// Runs `call` with the n-th allocation failing, for n = 1, 2, ... until a run makes no
// allocation fail; `check(n, failed)` after every run, with whether the allocation
// failed in it. Returns how many runs had an allocation fail.
template <class Call, class Check>
std::size_t with_each_allocation_failing(Call call, Check check) {
    for (std::size_t n = 1;; ++n) {
        fail_allocation(n);
        try {
            call();
        } catch (...) {
        }
        const bool failed = allocation_failed();
        fail_allocation(0);
        check(n, failed);
        if (!failed) {
            return n - 1;
        }
    }
}

}  // namespace test_allocations
