// Region decisions by (p, h) and (p, s), the region-5 temperature by bisection, and the
// single-phase states by (p, h) and (p, s).
#include "water/state_ph_ps.h"

#include <limits>

#include "water/backward.h"
#include "water/basic_equations.h"
#include "water/bisection.h"
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3.h"

namespace water {
namespace {

// The functions of one second variable y (enthalpy or entropy) that the region decision
// compares y with, and bounds that settle some comparisons without evaluating them:
// - cold_water: above y1(p, 273.15) at every pressure up to 100 MPa;
// - saturated_liquid, saturated_vapour: above y1(p, Ts) and y2(p, Ts) at every pressure
//   below 16.529 MPa;
// - hot_vapour: below y2(p, 1073.15 K) at every pressure below 16.529 MPa.
// A test holds the decisions equal to the comparisons made one by one.
struct Bounds {
    double (*region1)(double p, double T);
    double (*region2)(double p, double T);
    double (*region5)(double p, double T);
    double (*p3sat)(double y);
    double cold_water, saturated_liquid, saturated_vapour, hot_vapour;
};

// h1(100 MPa, 273.15 K) = 95.39, h' < 1670.86, h'' < 2803.29, h2(16.529 MPa, 1073.15 K) =
// 4084.13 kJ/kg; s1(p, 273.15 K) < 0.0005, s' < 3.7783, s'' < 9.1558 (at 273.15 K),
// s2(16.529 MPa, 1073.15 K) = 7.1537 kJ/(kg K).
inline constexpr Bounds enthalpy_bounds{region1_h_pt, region2_h_pt, region5_h_pt, p3sat_h,
                                        100, 1671, 2804, 4080};
inline constexpr Bounds entropy_bounds{region1_s_pt, region2_s_pt, region5_s_pt, p3sat_s,
                                       0.001, 3.779, 9.156, 7.15};

// The comparisons are exact and in this order. The range tests are written so that a NaN
// in p or y fails them.
[[gnu::always_inline]] inline int region_of(const Bounds& bounds, double p, double y, SaturationSeen* seen)
{
    if (!(p >= lowest_pressure && p <= highest_pressure)) {
        return 0;
    }
    if (!(y >= bounds.cold_water) && !(y >= bounds.region1(p, lowest_temperature))) {
        return 0;
    }
    if (p < region3_saturation_pressure) {
        if (y < bounds.saturated_vapour) {
            const double ts = region4_t_p(p);
            double y1 = std::numeric_limits<double>::quiet_NaN();
            if (y < bounds.saturated_liquid) {
                y1 = bounds.region1(p, ts);
                if (y <= y1) {
                    return 1;
                }
            }
            const double y2 = bounds.region2(p, ts);
            if (y < y2) {
                if (seen) {
                    *seen = {ts, y1, y2};
                }
                return 4;
            }
        }
        if (y <= bounds.hot_vapour || y <= bounds.region2(p, 1073.15)) {
            return 2;
        }
    } else {
        if (y <= bounds.region1(p, region3_saturation_temperature)) {
            return 1;
        }
        if (y < bounds.region2(p, b23_t_p(p))) {
            return p > bounds.p3sat(y) ? 3 : 4;
        }
        if (y <= bounds.region2(p, 1073.15)) {
            return 2;
        }
        if (truncate_to_seven_decimals(p) > 50) {
            return 0;
        }
    }
    return y <= bounds.region5(p, 2273.15) ? 5 : 0;
}

// Temperature [K] at which region5(p, T) = y, by bisection over 1073.15 K to 2273.15 K.
// The interval halves at every step, so any y (NaN and infinities included) ends after at
// most 34 halvings.
double region5_t_of(double (*region5)(double p, double T), double p, double y)
{
    return bisect([&](double T) { return region5(p, T); }, y, 1073.15, 2273.15);
}

// The backward equations by one second variable y: the temperature in regions 1, 2, 3 and
// 5 and the volume in region 3.
struct Backward {
    double (*t1)(double p, double y);
    double (*t2)(double p, double y);
    double (*t3)(double p, double y);
    double (*v3)(double p, double y);
    double (*t5)(double p, double y);
};

inline constexpr Backward backward_by_enthalpy{region1_t_ph, region2_t_ph, region3_t_ph, region3_v_ph,
                                               region5_t_ph};
inline constexpr Backward backward_by_entropy{region1_t_ps, region2_t_ps, region3_t_ps, region3_v_ps,
                                              region5_t_ps};

[[gnu::always_inline]] inline State state_of(const Backward& backward, int region, double p, double y)
{
    switch (region) {
    case 1:
        return {1, p, backward.t1(p, y), 0.0};
    case 2:
        return {2, p, backward.t2(p, y), 0.0};
    case 3:
        return {3, p, backward.t3(p, y), backward.v3(p, y)};
    default:
        return {5, p, backward.t5(p, y), 0.0};
    }
}

}  // namespace

int region_ph(double p, double h)
{
    return region_of(enthalpy_bounds, p, h, nullptr);
}

int region_ps(double p, double s)
{
    return region_of(entropy_bounds, p, s, nullptr);
}

int region_ph(double p, double h, SaturationSeen* seen)
{
    return region_of(enthalpy_bounds, p, h, seen);
}

int region_ps(double p, double s, SaturationSeen* seen)
{
    return region_of(entropy_bounds, p, s, seen);
}

double region5_t_ph(double p, double h)
{
    return region5_t_of(region5_h_pt, p, h);
}

double region5_t_ps(double p, double s)
{
    return region5_t_of(region5_s_pt, p, s);
}

State state_ph(int region, double p, double h)
{
    return state_of(backward_by_enthalpy, region, p, h);
}

State state_ps(int region, double p, double s)
{
    return state_of(backward_by_entropy, region, p, s);
}

}  // namespace water
