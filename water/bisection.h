// The one bisection of the water formulation: the region-3 enthalpy by (p, T), the
// saturated enthalpies from p3sat(h) and the region-5 temperature by (p, h) and (p, s).
// Inline, so that the function searched on is inlined into the loop.
#pragma once

#include <cmath>

namespace water {

// Root of f(v) = target on [lo, hi], where f rises with v (falls, for rising = false).
// The bracket is halved until f at its midpoint lies within 1e-7 of the target or the
// bracket is no wider than 1e-7; the last midpoint is the answer. The tests are written as
// the condition to go on, so a NaN ends the search at the current midpoint, and a target
// that f does not reach on the bracket runs to the nearer end.
template <class F>
inline double bisect(F f, double target, double lo, double hi, bool rising = true)
{
    constexpr double tolerance = 1e-7;
    double mid = (hi + lo) * 0.5;
    double value = f(mid);
    while (std::fabs(target - value) > tolerance) {
        const bool above = rising ? value > target : target > value;
        (above ? hi : lo) = mid;
        if (!(std::fabs(hi - lo) > tolerance)) {
            break;
        }
        mid = (hi + lo) * 0.5;
        value = f(mid);
    }
    return mid;
}

}  // namespace water
