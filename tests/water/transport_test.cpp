#include "water/transport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/water/printed_values.h"
#include "tests/water/reference/states_reference.h"
#include "tests/water/worst_row.h"
#include "water/worksheet_functions.h"

namespace water {
namespace {

using test::Call1;
using test::Printed1;
using test::Printed2;

// IAPWS 2008 viscosity release, Table 4, the values for mu2 = 1 (rho [kg/m3], T [K]).
constexpr Printed2 viscosity_release[] = {
    {{"viscosity_rhot", viscosity_rhot, 998, 298.15}, "889.735100e-6"},
    {{"viscosity_rhot", viscosity_rhot, 1200, 298.15}, "1437.649467e-6"},
    {{"viscosity_rhot", viscosity_rhot, 1000, 373.15}, "307.883622e-6"},
    {{"viscosity_rhot", viscosity_rhot, 1, 433.15}, "14.538324e-6"},
    {{"viscosity_rhot", viscosity_rhot, 1000, 433.15}, "217.685358e-6"},
    {{"viscosity_rhot", viscosity_rhot, 1, 873.15}, "32.619287e-6"},
    {{"viscosity_rhot", viscosity_rhot, 100, 873.15}, "35.802262e-6"},
    {{"viscosity_rhot", viscosity_rhot, 600, 873.15}, "77.430195e-6"},
    {{"viscosity_rhot", viscosity_rhot, 1, 1173.15}, "44.217245e-6"},
    {{"viscosity_rhot", viscosity_rhot, 100, 1173.15}, "47.640433e-6"},
    {{"viscosity_rhot", viscosity_rhot, 400, 1173.15}, "64.154608e-6"},
};

// Transport properties of every kind of state and the surface tension, as the
// formulations give them.
constexpr Printed2 by_two_arguments[] = {
    {{"eta_pt", eta_pt, 10, 100}, "2.81827686e-4"},
    {{"lam_pt", lam_pt, 10, 100}, "0.678258689"},
    {{"eta_pt", eta_pt, 300, 400}, "4.41821384e-5"},
    {{"lam_pt", lam_pt, 300, 400}, "0.328017751"},
    {{"eta_pt", eta_pt, 200, 1000}, "4.88222800e-5"},
    {{"lam_pt", lam_pt, 200, 1000}, "0.146017509"},
};

constexpr Printed1 on_the_saturation_line[] = {
    {{"eta1_p", eta1_p, 10}, "1.50484927e-4"},
    {{"eta2_p", eta2_p, 10}, "1.49813162e-5"},
    {{"lam1_p", lam1_p, 10}, "0.674651861"},
    {{"lam2_p", lam2_p, 10}, "0.0354030003"},
    {{"nu1_p", nu1_p, 10}, "1.69631687e-7"},
    {{"nu2_p", nu2_p, 10}, "2.91160209e-6"},
    {{"nu1_t", nu1_t, 100}, "2.93821425e-7"},
    {{"sig_t", sig_t, 100}, "0.0589118686"},
    {{"sig_t", sig_t, 0}, "0.0756476682"},
    {{"sig_t", sig_t, 25}, "0.0719722052"},
    {{"sig_t", sig_t, 300}, "0.0143596149"},
    {{"sig_p", sig_p, 10}, "0.0422157467"},
};

// nu1_t accepts 373.946 C, then fails in the function by pressure at 220.64 bar.
constexpr Call1 outside[] = {
    {"sig_t", sig_t, 373.946}, {"sig_t", sig_t, -0.01}, {"sig_p", sig_p, 220.64},
    {"nu1_t", nu1_t, 373.946}, {"nu2_t", nu2_t, 373.95}, {"eta1_t", eta1_t, 373.946},
    {"lam2_p", lam2_p, 220.64},
};

TEST(Transport, FormulationValues)
{
    test::expect_printed<Printed2>(viscosity_release);
    test::expect_printed<Printed2>(by_two_arguments);
    test::expect_printed<Printed1>(on_the_saturation_line);
    test::expect_failure<Call1>(outside);
}

TEST(Transport, AgreesWithAnIndependentImplementation)
{
    double worst_eta = 0, worst_sigma = 0;
    for (const auto& r : reference::viscosity_points) {
        worst_eta = std::fmax(worst_eta, test::relative_error(viscosity_rhot(r.rho, r.T), r.eta));
    }
    for (const auto& r : reference::surface_tension_points) {
        worst_sigma = std::fmax(worst_sigma, test::relative_error(surface_tension_t(r.T), r.sigma));
    }
    EXPECT_LT(worst_eta, 1e-13);
    EXPECT_LT(worst_sigma, 1e-13);
}

// In the two-phase region viscosity and conductivity mix linearly in the quality; the
// kinematic viscosity mixes the saturated kinematic viscosities, which is not the mixed
// eta times the mixed v.
TEST(Transport, TwoPhaseMixtures)
{
    const double h = h1_p(10) + 0.25 * (h2_p(10) - h1_p(10));
    EXPECT_NEAR(eta_ph(10, h), 1.16609024e-4, 0.5e-12);
    EXPECT_NEAR(lam_ph(10, h), 0.514839646, 0.5e-9);
    EXPECT_NEAR(nu_ph(10, h), 8.55124289e-7, 0.5e-15);
    EXPECT_NEAR(eta_ph(10, h) * v_ph(10, h), 5.76429265e-6, 0.5e-14);
    EXPECT_DOUBLE_EQ(eta_ph(10, h), 0.75 * eta1_p(10) + eta2_p(10) * 0.25);
    // the boundaries of the two-phase region are two-phase for the kinematic viscosity
    EXPECT_DOUBLE_EQ(nu_ph(10, h1_p(10)), nu1_p(10));
    EXPECT_DOUBLE_EQ(nu_ph(10, h2_p(10)), nu2_p(10));
    EXPECT_DOUBLE_EQ(nu_ps(10, s2_p(10)), nu2_p(10));
}

// A region-5 state by enthalpy or entropy has the transport properties of its (p, T)
// state to the accuracy of the bisection (by entropy it stops some 1e-4 K off).
TEST(Transport, RegionFiveByEnthalpyAndEntropy)
{
    EXPECT_NEAR(eta_ph(200, h_pt(200, 1000)) / eta_pt(200, 1000), 1, 1e-9);
    EXPECT_NEAR(lam_ph(200, h_pt(200, 1000)) / lam_pt(200, 1000), 1, 1e-9);
    EXPECT_NEAR(eta_ps(200, s_pt(200, 1000)) / eta_pt(200, 1000), 1, 1e-7);
    EXPECT_NEAR(nu_ps(200, s_pt(200, 1000)) / nu_pt(200, 1000), 1, 1e-7);
}

}  // namespace
}  // namespace water
