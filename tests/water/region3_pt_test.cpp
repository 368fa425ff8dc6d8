#include "water/region3_pt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/water/printed_values.h"
#include "tests/water/reference/states_reference.h"
#include "tests/water/worst_row.h"
#include "water/basic_equations.h"
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3.h"
#include "water/saturation.h"

namespace water {
namespace {

double h_of(double p, double T) { return region3_h_pt(p, T); }
double v_of(double p, double T) { return evaluate(volume, region3_state_pt(p, T)); }
double s_of(double p, double T) { return evaluate(entropy, region3_state_pt(p, T)); }

// Liquid side, vapour side and above the critical pressure.
constexpr test::Printed2 region3_values[] = {
    {{"region3_h_pt", h_of, 25, 650}, "1876.11166"},
    {{"v", v_of, 25, 650}, "2.04481348e-3"},
    {{"s", s_of, 25, 650}, "4.07565312"},
    {{"region3_h_pt", h_of, 50, 700}, "2075.33837"},
    {{"v", v_of, 50, 700}, "2.03565806e-3"},
    {{"region3_h_pt", h_of, 100, 800}, "2466.69565"},
};

TEST(RegionThreeByPressureAndTemperature, FormulationValues)
{
    test::expect_printed<test::Printed2>(region3_values);
}

// The enthalpy inverts T3(p, h) to within the bisection tolerance on every kind of bracket.
TEST(RegionThreeByPressureAndTemperature, InvertsTheBackwardEquation)
{
    const double points[][2] = {{16.6, 623.3}, {18, 631}, {20, 633}, {20, 642},  {22, 646.5},
                                {22.06, 647}, {22.064, 647.1}, {30, 623.16}, {60, 700},
                                {100, 863}, {100, 625}};
    for (const auto& [p, T] : points) {
        EXPECT_NEAR(region3_t_ph(p, region3_h_pt(p, T)), T, 1e-7) << p << " MPa, " << T << " K";
    }
}

// Against the basic equation solved for the density, the state through the backward
// equations differs by what T3(p, h) and v3(p, h) are accurate to: an enthalpy equivalent
// to a temperature error below the 25 mK that the backward equation T3(p, h) is allowed.
TEST(RegionThreeByPressureAndTemperature, AgreesWithTheBasicEquationToTheBackwardAccuracy)
{
    double worst_t = 0, worst_v = 0, worst_s = 0, worst_cp = 0, worst_cv = 0;
    for (const auto& r : reference::region3_basic_states) {
        const State state = region3_state_pt(r.p, r.T);
        worst_t = std::fmax(worst_t, std::fabs(region3_h_pt(r.p, r.T) - r.h) / r.cp);
        worst_v = std::fmax(worst_v, test::relative_error(evaluate(volume, state), r.v));
        worst_s = std::fmax(worst_s, test::relative_error(evaluate(entropy, state), r.s));
        worst_cp = std::fmax(worst_cp, test::relative_error(evaluate(isobaric_heat_capacity, state), r.cp));
        worst_cv = std::fmax(worst_cv, test::relative_error(evaluate(isochoric_heat_capacity, state), r.cv));
    }
    EXPECT_LT(worst_t, 0.025);
    EXPECT_LT(worst_v, 1e-3);
    EXPECT_LT(worst_s, 2e-4);
    EXPECT_LT(worst_cp, 1e-2);
    EXPECT_LT(worst_cv, 1e-3);
}

// The bisection written out on region3_t_ph itself, evaluated afresh at every step.
double bisection_on_region3_t_ph(double p, double T)
{
    double lo, hi;
    if (p < critical_pressure && T <= region4_t_p(p)) {
        lo = region1_h_pt(p, 623.15);
        hi = region4_h1_p(p);
    } else if (p < critical_pressure) {
        lo = region4_h2_p(p);
        hi = region2_h_pt(p, b23_t_p(p));
    } else {
        lo = region1_h_pt(p, 623.15);
        hi = region2_h_pt(p, b23_t_p(p));
    }
    double mid = (hi + lo) * 0.5;
    double tm = region3_t_ph(p, mid);
    if (!(std::fabs(T - tm) > 1e-7)) return mid;
    while (std::fabs(hi - lo) > 1e-7) {
        mid = (hi + lo) * 0.5;
        tm = region3_t_ph(p, mid);
        (tm > T ? hi : lo) = mid;
        if (!(std::fabs(T - tm) > 1e-7)) break;
    }
    return mid;
}

// Evaluating T3 at the fixed pressure as a polynomial in the enthalpy changes nothing: over
// the whole region the enthalpy is the one of the bisection on region3_t_ph, bit for bit.
TEST(RegionThreeByPressureAndTemperature, SameAsTheBisectionOnTheBackwardEquation)
{
    int points = 0;
    for (int i = 0; i <= 120; ++i) {
        for (int j = 0; j <= 120; ++j) {
            const double p = 16.53 + (100 - 16.53) * i / 120.0;
            const double T = 623.15 + (863.15 - 623.15) * j / 120.0;
            if (region_pt(p, T) != 3) continue;
            ++points;
            ASSERT_EQ(region3_h_pt(p, T), bisection_on_region3_t_ph(p, T)) << p << " MPa, " << T << " K";
        }
    }
    EXPECT_GT(points, 5000);
}

// No argument makes the bisection run forever.
TEST(RegionThreeByPressureAndTemperature, EndsForEveryArgument)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double p : {nan, inf, -inf, 0.0, 1e300, 20.0, 50.0}) {
        for (const double T : {nan, inf, -inf, 0.0, 1e300, 640.0}) {
            region3_h_pt(p, T);
        }
    }
    EXPECT_TRUE(std::isnan(region3_h_pt(nan, 640)));
}

}  // namespace
}  // namespace water
