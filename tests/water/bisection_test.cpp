#include "water/bisection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace water {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Rising and falling functions, targets inside and beyond the bracket, and a NaN, which
// ends the search at the first midpoint.
TEST(Bisection, RootsEndsAndNan)
{
    const auto cube = [](double v) { return v * v * v; };
    const auto falling = [](double v) { return 10 - 2 * v; };
    const struct {
        const char* what;
        double got, want, tolerance;
    } cases[] = {
        {"rising root", bisect(cube, 8, 0, 5), 2, 1e-7},
        {"falling root", bisect(falling, 3, 0, 5, false), 3.5, 1e-7},
        {"root at the first midpoint", bisect(cube, 15.625, 0, 5), 2.5, 0},
        {"target below the bracket", bisect(cube, -1, 0, 5), 0, 1e-7},
        {"target above the bracket", bisect(cube, 1000, 0, 5), 5, 1e-7},
        {"NaN target", bisect(cube, nan, 0, 5), 2.5, 0},
        {"NaN on the way", bisect([](double v) { return v > 3 ? nan : v; }, 4, 0, 5), 3.75, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.got, c.want, c.tolerance) << c.what;
    }
}

}  // namespace
}  // namespace water
