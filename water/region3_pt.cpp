// Region-3 state by pressure and temperature, found by inverting the backward equation
// T3(p, h) instead of iterating the basic equation for the density.
#include "water/region3_pt.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "water/basic_equations.h"
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3.h"
#include "water/region3_backward.h"
#include "water/saturation.h"

namespace water {
namespace {

// The bisection evaluates T3(p, h) at one pressure many times. With the reduced pressure x
// fixed, the sum of a subregion collapses to a polynomial in the reduced enthalpy y:
// T / T* = sum_J c_J y^J with c_J = sum of n x^I over the rows with exponent J, computed
// once per call. Its value is that of region3_t_ph up to the rounding of the regrouped
// sum (a few units in the last place).
constexpr int lowest_i(const TermTable& t)
{
    int lowest = 0;
    for (std::size_t k = 0; k < t.size; ++k) lowest = static_cast<int>(t.rows[k].I) < lowest ? static_cast<int>(t.rows[k].I) : lowest;
    return lowest;
}

constexpr int highest_i(const TermTable& t)
{
    int highest = 0;
    for (std::size_t k = 0; k < t.size; ++k) highest = static_cast<int>(t.rows[k].I) > highest ? static_cast<int>(t.rows[k].I) : highest;
    return highest;
}

constexpr int highest_j(const TermTable& t)
{
    int highest = 0;
    for (std::size_t k = 0; k < t.size; ++k) highest = static_cast<int>(t.rows[k].J) > highest ? static_cast<int>(t.rows[k].J) : highest;
    return highest;
}

template <const BackwardEquation& eq>
struct FixedPressure {
    double c[highest_j(eq.table) + 1];
};

template <const BackwardEquation& eq, std::size_t... k>
void add_rows(FixedPressure<eq>& poly, const double* x_power, std::index_sequence<k...>)
{
    constexpr int lowest = lowest_i(eq.table);
    ((poly.c[static_cast<int>(eq.table.rows[k].J)] += eq.table.rows[k].n * x_power[static_cast<int>(eq.table.rows[k].I) - lowest]), ...);
}

// x^lowest .. x^highest by successive multiplications, unrolled.
template <int lowest, int highest, std::size_t... up, std::size_t... down>
void powers_of(double x, double* power, std::index_sequence<up...>, std::index_sequence<down...>)
{
    power[-lowest] = 1.0;
    ((power[-lowest + 1 + up] = power[-lowest + up] * x), ...);
    const double inverse = 1.0 / x;
    ((power[-lowest - 1 - down] = power[-lowest - down] * inverse), ...);
}

template <const BackwardEquation& eq>
FixedPressure<eq> at_pressure(double p)
{
    constexpr int lowest = lowest_i(eq.table);
    constexpr int highest = highest_i(eq.table);
    const double x = eq.x.shift + eq.x.sign * (p / eq.x.star);
    double x_power[highest - lowest + 1];
    powers_of<lowest, highest>(x, x_power, std::make_index_sequence<highest>{},
                               std::make_index_sequence<-lowest>{});
    FixedPressure<eq> poly{};
    add_rows(poly, x_power, std::make_index_sequence<eq.table.size>{});
    return poly;
}

// Horner's scheme from the highest power down, unrolled.
template <const BackwardEquation& eq, std::size_t... k>
[[gnu::always_inline]] inline double polynomial(const FixedPressure<eq>& poly, double y, std::index_sequence<k...>)
{
    constexpr int degree = highest_j(eq.table);
    double sum = poly.c[degree];
    ((sum = sum * y + poly.c[degree - 1 - static_cast<int>(k)]), ...);
    return sum;
}

template <const BackwardEquation& eq>
[[gnu::always_inline]] inline double temperature(const FixedPressure<eq>& poly, double h)
{
    const double y = eq.y.shift + eq.y.sign * (h / eq.y.star);
    return eq.result_star * polynomial(poly, y, std::make_index_sequence<highest_j(eq.table)>{});
}

}  // namespace

// Bisection on h over a bracket on which T3(p, h) rises: below the critical pressure the
// part of region 3 on the liquid or the vapour side of the saturation line, above it the
// whole span between region 1 at 623.15 K and region 2 on B23. Each test is written as the
// condition to go on, so a NaN temperature ends the search at the current midpoint.
double region3_h_pt(double p, double T)
{
    double lo;
    double hi;
    if (p < critical_pressure && T <= region4_t_p(p)) {
        lo = region1_h_pt(p, region3_saturation_temperature);
        hi = region4_h1_p(p);
    } else if (p < critical_pressure) {
        lo = region4_h2_p(p);
        hi = region2_h_pt(p, b23_t_p(p));
    } else {
        lo = region1_h_pt(p, region3_saturation_temperature);
        hi = region2_h_pt(p, b23_t_p(p));
    }

    // Midpoints stay within [lo, hi]; an enthalpy on the 3a/3b boundary belongs to 3b. A
    // subregion the bracket does not reach is not set up (NaN sets up both).
    const double h3ab = b3ab_h_p(p);
    const bool reaches_3a = !(lo >= h3ab);
    const bool reaches_3b = !(hi < h3ab);
    const FixedPressure<t3a_ph> t3a = reaches_3a ? at_pressure<t3a_ph>(p) : FixedPressure<t3a_ph>{};
    const FixedPressure<t3b_ph> t3b = reaches_3b ? at_pressure<t3b_ph>(p) : FixedPressure<t3b_ph>{};
    const auto t3 = [&](double h) { return h3ab > h ? temperature(t3a, h) : temperature(t3b, h); };

    double mid = (hi + lo) * 0.5;
    double tm = t3(mid);
    if (!(std::fabs(T - tm) > 1e-7)) {
        return mid;
    }
    while (std::fabs(hi - lo) > 1e-7) {
        mid = (hi + lo) * 0.5;
        tm = t3(mid);
        if (tm > T) {
            hi = mid;
        } else {
            lo = mid;
        }
        if (!(std::fabs(T - tm) > 1e-7)) {
            break;
        }
    }
    return mid;
}

State region3_state_pt(double p, double T)
{
    return {3, p, T, region3_v_ph(p, region3_h_pt(p, T))};
}

}  // namespace water
