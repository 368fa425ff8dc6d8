// Splitting one loop over the elements of an array across threads. The elements are
// independent, so a result never depends on how many threads computed it.
#pragma once

#include <cfenv>
#include <cstddef>
#include <thread>
#include <vector>

namespace kalvora_python {

// Threads a large loop is split over; set by kalvora.set_num_threads.
int num_threads();
void set_num_threads(int n);

// Below this many elements per thread, starting a thread costs more than it saves.
inline constexpr std::ptrdiff_t min_elements_per_thread = 4096;

// body(begin, end) over [0, count) on up to num_threads() threads, the calling thread
// taking the first share. The floating-point flags are cleared afterwards: a NaN
// result is an answer here, not an error numpy should warn about.
template <class Body>
void for_each_share(std::ptrdiff_t count, Body body)
{
    std::ptrdiff_t shares = num_threads();
    if (count / min_elements_per_thread < shares) shares = count / min_elements_per_thread;
    if (shares <= 1) {
        body(std::ptrdiff_t{0}, count);
    } else {
        std::vector<std::thread> helpers;
        helpers.reserve(static_cast<std::size_t>(shares - 1));
        const auto bound = [&](std::ptrdiff_t k) { return count * k / shares; };
        for (std::ptrdiff_t k = 1; k < shares; ++k)
            helpers.emplace_back([&, k] { body(bound(k), bound(k + 1)); });
        body(0, bound(1));
        for (std::thread& helper : helpers) helper.join();
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace kalvora_python
