#include "water/saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/water/printed_values.h"
#include "tests/water/reference/states_reference.h"
#include "tests/water/worst_row.h"
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/worksheet_functions.h"

namespace water {
namespace {

using test::Call1;
using test::Printed1;
using test::Printed2;

// Saturated states by pressure [bar] and by temperature [C], as the formulations give them.
constexpr Printed1 saturated_values[] = {
    {{"h1_p", h1_p, 10}, "762.682844"},
    {{"h2_p", h2_p, 10}, "2777.11954"},
    {{"v1_p", v1_p, 10}, "0.00112723375"},
    {{"v2_p", v2_p, 10}, "0.194348884"},
    {{"s1_p", s1_p, 10}, "2.13843135"},
    {{"s2_p", s2_p, 10}, "6.584979"},
    {{"cp1_p", cp1_p, 10}, "4.40511205"},
    {{"cp2_p", cp2_p, 10}, "2.7149848"},
    {{"cv1_p", cv1_p, 10}, "3.39674802"},
    {{"cv2_p", cv2_p, 10}, "1.93033816"},
    // region 3 on the saturation line
    {{"h1_p", h1_p, 200}, "1827.1009"},
    {{"h2_p", h2_p, 200}, "2411.38808"},
    {{"v1_p", v1_p, 200}, "0.00203863602"},
    {{"v2_p", v2_p, 200}, "0.00585825065"},
    {{"cp1_p", cp1_p, 200}, "23.1984697"},
    {{"cp2_p", cp2_p, 200}, "45.6779583"},
    // the pressure switch at 165.29 bar: region 1 below, the bisection from it on
    {{"h1_p", h1_p, 165.289999}, "1670.8516"},
    {{"h1_p", h1_p, 165.29}, "1670.88249"},
    {{"cp1_p", cp1_p, 165.289999}, "10.1017651"},
    {{"cp1_p", cp1_p, 165.29}, "10.1214516"},
    // the temperature switch at 350 C: region 1 up to it, region 3 above
    {{"v1_t", v1_t, 350}, "0.00174007055"},
    {{"v1_t", v1_t, 350.0001}, "0.00174012953"},
    {{"h1_t", h1_t, 100}, "419.099155"},
    {{"h2_t", h2_t, 100}, "2675.57203"},
    {{"s1_t", s1_t, 100}, "1.30701433"},
    {{"s2_t", s2_t, 100}, "7.35407705"},
    {{"v2_t", v2_t, 100}, "1.6718606"},
    {{"h1_t", h1_t, 0}, "-0.041587826"},
    {{"h1_t", h1_t, 373.945}, "2082.74327"},
    {{"h2_t", h2_t, 373.945}, "2091.78706"},
    // just below the critical pressure, where both bisections run to the critical enthalpy
    {{"h1_p", h1_p, 220.639}, "2084.98134"},
    {{"h2_p", h2_p, 220.639}, "2089.50443"},
    {{"h1_p", h1_p, 220.63999}, "2087.54685"},
    {{"h2_p", h2_p, 220.63999}, "2087.54685"},
};

// Two-phase mixtures and the quality, which is never clamped.
constexpr Printed2 quality_values[] = {
    {{"h_px", h_px, 10, 0.5}, "1769.90119"},
    {{"t_px", t_px, 10, 0.5}, "179.885632"},
    {{"v_px", v_px, 10, 0.5}, "0.097738059"},
    {{"s_px", s_px, 10, 0.5}, "4.36170517"},
    {{"cp_px", cp_px, 10, 0.5}, "3.56004842"},
    {{"cv_px", cv_px, 10, 0.5}, "2.66354309"},
    {{"x_ph", x_ph, 10, 100}, "-0.328966826"},
    {{"x_ph", x_ph, 10, 3000}, "1.11064158"},
    {{"x_ps", x_ps, 10, 1}, "-0.256025897"},
    {{"h_px", h_px, 10, -0.1}, "561.239175"},
    {{"t_px", t_px, 10, -0.1}, "133.381217"},
    {{"h_px", h_px, 10, 1.1}, "2978.56321"},
    {{"t_px", t_px, 10, 1.1}, "266.099583"},
    // the ends x = 0 and 1 are region 1 and 2 states through the backward equations
    {{"t_px", t_px, 1, 0}, "99.6074744"},
    {{"t_px", t_px, 1, 1}, "99.6091063"},
};

// The ranges end at the critical point, exclusive, and at the saturation state of 0 C.
constexpr Call1 outside_the_saturation_line[] = {
    {"h1_p", h1_p, 220.64},      {"h2_p", h2_p, 220.64},      {"v1_p", v1_p, 220.64},
    {"cp2_p", cp2_p, 220.64},    {"h1_p", h1_p, 0.006112126}, {"s1_p", s1_p, -1},
    {"h1_t", h1_t, 373.946},     {"h2_t", h2_t, 373.946},     {"v1_t", v1_t, -0.01},
    {"cv2_t", cv2_t, 373.946},
};

TEST(SaturatedStates, FormulationValues)
{
    test::expect_printed<Printed1>(saturated_values);
    test::expect_printed<Printed2>(quality_values);
    test::expect_failure<Call1>(outside_the_saturation_line);
}

// The lowest pressure of the line, reached through the saturation pressure at 0 C in bar,
// is inside; tsat_p and psat_t also accept the critical point.
TEST(SaturatedStates, EndsOfTheSaturationLine)
{
    const double lowest_bar = psat_t(0);
    EXPECT_FALSE(std::isnan(h1_p(lowest_bar)));
    EXPECT_EQ(tsat_p(lowest_bar), 0.0);
    EXPECT_TRUE(test::is_failure_value(h1_p(lowest_bar * (1 - 1e-12))));
    EXPECT_FALSE(std::isnan(tsat_p(220.64)));
    EXPECT_FALSE(std::isnan(psat_t(373.946)));
}

// Saturated states below the switch are the region-1 and region-2 states at the saturation
// temperature; above it region-3 states at the volumes of the backward equation at h', h''
// (the reference solves p3sat(h) = p exactly, ours stops the bisection at 1e-7 MPa).
// Relative errors, absolute below 1 (the liquid's h and s near 0 C).
struct SaturatedFunctions {
    double (*h1)(double), (*h2)(double), (*v1)(double), (*v2)(double), (*s1)(double), (*s2)(double),
        (*cp1)(double), (*cp2)(double), (*cv1)(double), (*cv2)(double);
};

double worst_error(const SaturatedFunctions& f, const reference::SaturatedPair& r)
{
    const double pairs[][2] = {{f.h1(r.x), r.h1},   {f.h2(r.x), r.h2},   {f.v1(r.x), r.v1},
                               {f.v2(r.x), r.v2},   {f.s1(r.x), r.s1},   {f.s2(r.x), r.s2},
                               {f.cp1(r.x), r.cp1}, {f.cp2(r.x), r.cp2}, {f.cv1(r.x), r.cv1},
                               {f.cv2(r.x), r.cv2}};
    double worst = 0;
    for (const auto& [got, want] : pairs) {
        worst = std::fmax(worst, test::relative_error(got, want, 1.0));
    }
    return worst;
}

TEST(SaturatedStates, AgreeWithAnIndependentImplementation)
{
    const SaturatedFunctions by_pressure{h1_p, h2_p, v1_p, v2_p, s1_p, s2_p, cp1_p, cp2_p, cv1_p, cv2_p};
    const SaturatedFunctions by_temperature{h1_t, h2_t, v1_t, v2_t, s1_t, s2_t, cp1_t, cp2_t, cv1_t, cv2_t};
    for (const auto& r : reference::saturated_by_pressure) {
        const double tolerance = r.x * 0.1 < region3_saturation_pressure ? 1e-11 : 1e-6;
        EXPECT_LE(worst_error(by_pressure, r), tolerance) << "p = " << r.x << " bar";
    }
    for (const auto& r : reference::saturated_by_temperature) {
        const double tolerance = r.x + 273.15 < region3_saturation_temperature ? 1e-11 : 1e-6;
        EXPECT_LE(worst_error(by_temperature, r), tolerance) << "t = " << r.x << " C";
    }
}

// The core operations answer a NaN pressure with a NaN, not with the bisection's midpoint.
TEST(SaturatedStates, NanPressureGivesNan)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(region4_h1_p(nan)));
    EXPECT_TRUE(std::isnan(region4_h2_p(nan)));
    EXPECT_TRUE(std::isnan(region4_x_ps(nan, 5)));
}

}  // namespace
}  // namespace water
