#include "water/worksheet_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/water/printed_values.h"
#include "tests/water/worksheet_table.h"

namespace water {
namespace {

using test::Call1;
using test::Call2;
using test::Printed1;
using test::Printed2;
using test::text_of;
using test::worksheet_functions;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Properties by pressure [bar] and temperature [C] as the formulations give them.
constexpr Printed2 by_pressure_and_temperature[] = {
    {{"h_pt", h_pt, 30, 26.85}, "115.331273"},
    {{"rho_pt", rho_pt, 10, 100}, "958.774996"},
    {{"v_pt", v_pt, 10, 100}, "0.00104299758"},
    {{"cp_pt", cp_pt, 10, 100}, "4.21457726"},
    {{"cv_pt", cv_pt, 10, 100}, "3.76638397"},
    {{"s_pt", s_pt, 10, 100}, "1.30631105"},
    {{"eta_pt", eta_pt, 10, 100}, "2.81827686e-4"},
    {{"lam_pt", lam_pt, 10, 100}, "0.678258689"},
    {{"nu_pt", nu_pt, 10, 100}, "2.93945594e-7"},
    {{"pr_pt", pr_pt, 10, 100}, "1.75122645"},
    // region 3
    {{"h_pt", h_pt, 300, 400}, "2152.78803"},
    {{"v_pt", v_pt, 300, 400}, "0.00279817492"},
    {{"h_pt", h_pt, 250, 376.85}, "1876.11166"},
    // region 5, its pressure compared after truncation to seven decimals of a MPa
    {{"h_pt", h_pt, 200, 1000}, "4584.54949"},
    {{"h_pt", h_pt, 500, 2000}, "7365.80223"},
    {{"h_pt", h_pt, 500.0000004, 2000}, "7365.80223"},
    {{"h_pt", h_pt, 10, 2000}, "7376.72635"},
    {{"h_pt", h_pt, 10, 0}, "0.975816457"},
    {{"h_pt", h_pt, 1000, 800}, "3715.18894"},
    {{"h_pt", h_pt, 0.01, 50}, "2594.40039"},
    {{"t_ph", t_ph, 10, 419.774152}, "100.000718"},
};

constexpr Printed1 saturation_line[] = {
    {{"tsat_p", tsat_p, 10}, "179.885632"},
    {{"psat_t", psat_t, 100}, "1.01417978"},
    {{"psat_t", psat_t, 0}, "0.00611212677"},
    {{"tsat_p", tsat_p, 220.64}, "373.94600000"},
    {{"psat_t", psat_t, 373.946}, "220.640000"},
};

constexpr Call2 outside_by_pressure_and_temperature[] = {
    {"h_pt", h_pt, 500.000001, 2000}, {"h_pt", h_pt, 10, 2000.01}, {"h_pt", h_pt, 10, -0.01},
    {"h_pt", h_pt, 1000.0001, 100},   {"h_pt", h_pt, 0.001, 50},   {"v_pt", v_pt, 1000.0001, 100},
    {"cp_pt", cp_pt, 0.001, 50},      {"s_pt", s_pt, 10, 2000.01}, {"cv_pt", cv_pt, 10, -0.01},
    {"eta_pt", eta_pt, 0.001, 50},    {"lam_pt", lam_pt, 10, 2000.01},
};

constexpr Call1 outside_the_saturation_line[] = {
    {"tsat_p", tsat_p, 220.6400001},
    {"tsat_p", tsat_p, 0.0061},
    {"psat_t", psat_t, 373.947},
    {"psat_t", psat_t, -0.01},
};

TEST(WorksheetFunctions, FormulationValues)
{
    test::expect_printed<Printed2>(by_pressure_and_temperature);
    test::expect_printed<Printed1>(saturation_line);
    test::expect_failure<Call2>(outside_by_pressure_and_temperature);
    test::expect_failure<Call1>(outside_the_saturation_line);
    EXPECT_NEAR(tsat_p(psat_t(0)), 0.0, 1e-9);
}

// A (p, T) point within 10 Pa of the saturation pressure has no single-phase properties;
// 100 Pa off the line it is liquid above and vapour below. (At 1e-4 bar off, the band's
// edge, the rounding of the bar-to-MPa conversion decides: 1e-4 bar above 1.01417978 bar
// comes out 1e-5 + 1e-17 MPa above and is liquid.)
TEST(WorksheetFunctions, PointsOnTheSaturationLine)
{
    const double ps = psat_t(100);
    EXPECT_TRUE(test::is_failure_value(h_pt(ps, 100)));
    EXPECT_TRUE(test::is_failure_value(h_pt(ps + 0.9e-4, 100)));
    EXPECT_TRUE(test::is_failure_value(v_pt(ps - 0.9e-4, 100)));
    EXPECT_NEAR(h_pt(ps + 1e-3, 100), 419.099230, 5e-7);
    EXPECT_NEAR(h_pt(ps - 1e-3, 100), 2675.58582, 5e-6);
}

// The region-3 enthalpy by (p, T) inverts the same backward equation that t_ph uses.
TEST(WorksheetFunctions, RegionThreeTemperatureComesBack)
{
    const double points[][2] = {{170, 352}, {200, 360}, {200, 368}, {220, 373}, {300, 350.5},
                                {300, 400}, {300, 424}, {1000, 450}, {1000, 589}};
    for (const auto& [p, t] : points) {
        EXPECT_NEAR(t_ph(p, h_pt(p, t)), t, 1e-7) << p << " bar, " << t << " C";
    }
}

// Density, kinematic viscosity and Prandtl number of each family are formed from the
// family's own functions at the same arguments, in the defined order of operations.
struct Derived {
    const char* family;
    double (*rho)(double, double), (*v)(double, double), (*eta)(double, double), (*nu)(double, double),
        (*cp)(double, double), (*lam)(double, double), (*pr)(double, double);
    double x, y;
};

struct Derived1 {
    const char* family;
    double (*rho)(double), (*v)(double), (*eta)(double), (*nu)(double), (*cp)(double), (*lam)(double),
        (*pr)(double);
    double x;
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(WorksheetFunctions, DerivedOutputsAreCompositions)
{
    const Derived two[] = {
        {"pt", rho_pt, v_pt, eta_pt, nu_pt, cp_pt, lam_pt, pr_pt, 10, 100},
        {"pt region 3", rho_pt, v_pt, eta_pt, nu_pt, cp_pt, lam_pt, pr_pt, 300, 400},
        {"ph", rho_ph, v_ph, eta_ph, nu_ph, cp_ph, lam_ph, pr_ph, 10, 3000},
        {"ph two-phase", rho_ph, v_ph, eta_ph, nullptr, cp_ph, lam_ph, pr_ph, 200, 2000},
        {"ps", rho_ps, v_ps, eta_ps, nu_ps, cp_ps, lam_ps, pr_ps, 200, 3.8},
        {"ps two-phase", rho_ps, v_ps, eta_ps, nullptr, cp_ps, lam_ps, pr_ps, 10, 4},
        {"px", rho_px, v_px, eta_px, nullptr, cp_px, lam_px, pr_px, 10, 1.1},
    };
    for (const Derived& d : two) {
        const double v = d.v(d.x, d.y), eta = d.eta(d.x, d.y);
        EXPECT_EQ(bits(d.rho(d.x, d.y)), bits(1 / v)) << d.family;
        if (d.nu) {
            EXPECT_EQ(bits(d.nu(d.x, d.y)), bits(eta / (1 / v))) << d.family;
        }
        EXPECT_EQ(bits(d.pr(d.x, d.y)), bits(((d.cp(d.x, d.y) * 1000) * eta) / d.lam(d.x, d.y))) << d.family;
    }
    const Derived1 one[] = {
        {"liquid by p", rho1_p, v1_p, eta1_p, nu1_p, cp1_p, lam1_p, pr1_p, 200},
        {"vapour by p", rho2_p, v2_p, eta2_p, nu2_p, cp2_p, lam2_p, pr2_p, 10},
        {"liquid by t", rho1_t, v1_t, eta1_t, nullptr, cp1_t, lam1_t, pr1_t, 360},
        {"vapour by t", rho2_t, v2_t, eta2_t, nullptr, cp2_t, lam2_t, pr2_t, 100},
    };
    for (const Derived1& d : one) {
        const double v = d.v(d.x), eta = d.eta(d.x);
        EXPECT_EQ(bits(d.rho(d.x)), bits(1 / v)) << d.family;
        if (d.nu) {
            EXPECT_EQ(bits(d.nu(d.x)), bits(eta / (1 / v))) << d.family;
        }
        EXPECT_EQ(bits(d.pr(d.x)), bits(((d.cp(d.x) * 1000) * eta) / d.lam(d.x))) << d.family;
    }
}

// Every function by quality is the function by enthalpy at h_px, whatever the region.
TEST(WorksheetFunctions, QualityFunctionsTakeTheEnthalpyOfTheQuality)
{
    const struct {
        double (*px)(double, double);
        double (*ph)(double, double);
    } pairs[] = {{t_px, t_ph},     {rho_px, rho_ph}, {v_px, v_ph},     {cp_px, cp_ph},
                 {cv_px, cv_ph},   {eta_px, eta_ph}, {nu_px, nu_ph},   {lam_px, lam_ph},
                 {pr_px, pr_ph},   {s_px, s_ph}};
    for (const double p : {1.0, 100.0, 200.0}) {
        for (const double x : {-0.2, 0.0, 0.3, 1.0, 1.4}) {
            for (const auto& f : pairs) {
                EXPECT_EQ(bits(f.px(p, x)), bits(f.ph(p, h_px(p, x)))) << p << " bar, x = " << x;
            }
        }
    }
}

// Any argument gives a finite number or the failure value and never hangs: a NaN argument
// a NaN, an infinite one the failure value or a number (never an infinity, where the linear
// formulas of the quality would extrapolate to one), a pressure of 2000 bar or a
// temperature of 400 C the failure value itself.
TEST(WorksheetFunctions, EveryFunctionAnswersEveryDouble)
{
    for (const auto& f : worksheet_functions) {
        const std::string name(f.name);
        const test::Arguments valid = test::valid_arguments(f);
        EXPECT_FALSE(std::isnan(test::call(f, valid))) << name;
        const double unusual[] = {nan, -nan, failure_value, inf, -inf, 0.0, -1e300, 1e300};
        for (const double u : unusual) {
            const double first = test::call(f, {u, valid.y});
            const double second = f.two ? f.two(valid.x, u) : first;
            for (const double got : {first, second}) {
                if (std::isnan(u)) {
                    EXPECT_TRUE(std::isnan(got)) << name << " of " << text_of(u);
                } else {
                    EXPECT_TRUE(std::isfinite(got) || test::is_failure_value(got))
                        << name << " of " << text_of(u) << " = " << text_of(got);
                }
            }
        }
        const double outside = test::call(f, {f.one && !f.name.ends_with("_p") ? 400.0 : 2000.0, 0.5});
        EXPECT_TRUE(test::is_failure_value(outside)) << name << " outside = " << text_of(outside);
    }
}

}  // namespace
}  // namespace water
