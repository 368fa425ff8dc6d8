/*
 * Checks the equations that give temperature from pressure and enthalpy or entropy in regions 1
 * and 2. One test compares them with published values. The other evaluates them around the borders
 * between subregions 2a, 2b and 2c, where two neighbouring equations meet, and pins which of them
 * answers on the border itself.
 */
#include "water/backward.h"

#include <gtest/gtest.h>

#include "tests/water/side_of_boundary.h"
#include "tests/water/worst_row.h"

namespace water {
namespace {

using test::Published;
using test::Side;
using test::expect_rows;
using test::side_taken;

// IAPWS-IF97 Tables 7, 9, 24 and 29: nine significant digits.
constexpr Published published[] = {
    {"region1_t_ph", region1_t_ph, 3, 500, 391.798509},
    {"region1_t_ph", region1_t_ph, 80, 500, 378.108626},
    {"region1_t_ph", region1_t_ph, 80, 1500, 611.041229},
    {"region1_t_ps", region1_t_ps, 3, 0.5, 307.842258},
    {"region1_t_ps", region1_t_ps, 80, 0.5, 309.979785},
    {"region1_t_ps", region1_t_ps, 80, 3, 565.899909},
    {"region2_t_ph 2a", region2_t_ph, 0.001, 3000, 534.433241},
    {"region2_t_ph 2a", region2_t_ph, 3, 3000, 575.373370},
    {"region2_t_ph 2a", region2_t_ph, 3, 4000, 1010.77577},
    {"region2_t_ph 2b", region2_t_ph, 5, 3500, 801.299102},
    {"region2_t_ph 2b", region2_t_ph, 5, 4000, 1015.31583},
    {"region2_t_ph 2b", region2_t_ph, 25, 3500, 875.279054},
    {"region2_t_ph 2c", region2_t_ph, 40, 2700, 743.056411},
    {"region2_t_ph 2c", region2_t_ph, 60, 2700, 791.137067},
    {"region2_t_ph 2c", region2_t_ph, 60, 3200, 882.756860},
    {"region2_t_ps 2a", region2_t_ps, 0.1, 7.5, 399.517097},
    {"region2_t_ps 2a", region2_t_ps, 0.1, 8, 514.127081},
    {"region2_t_ps 2a", region2_t_ps, 2.5, 8, 1039.84917},
    {"region2_t_ps 2b", region2_t_ps, 8, 6, 600.484040},
    {"region2_t_ps 2b", region2_t_ps, 8, 7.5, 1064.95556},
    {"region2_t_ps 2b", region2_t_ps, 90, 6, 1038.01126},
    {"region2_t_ps 2c", region2_t_ps, 20, 5.75, 697.992849},
    {"region2_t_ps 2c", region2_t_ps, 80, 5.25, 854.011484},
    {"region2_t_ps 2c", region2_t_ps, 80, 5.75, 949.017998},
};

TEST(Backward, ReproducesThePublishedValues) {
  expect_rows<Published>(published, 5e-9);
  // EXPECT_NEAR takes an absolute tolerance, so the relative 5e-9 is scaled by the expected 100
  // MPa. That gives 5e-7, half a unit of the last place in 100.000000.
  EXPECT_NEAR(b2bc_p_h(3516.004323), 100.0, 5e-9 * 100.0);
}

// At 4 MPa T(p, h) is already 2b or 2c while T(p, s) is still 2a; on B2bc T(p, h) is 2c
// and at 5.85 kJ/(kg K) T(p, s) is 2b.
TEST(Backward, SubregionBoundariesBelongToTheRightSide) {
  // With h held fixed, only the pressure moves across the border. The same border has to go to
  // opposite sides in the two functions, so changing one comparison to match the other breaks a
  // loop here.
  for (double h : {2900.0, 3200.0, 3600.0}) {
    EXPECT_EQ(side_taken([h](double p) { return region2_t_ph(p, h); }, 4.0), Side::above) << h;
  }
  for (double s : {6.0, 7.0, 8.0}) {
    EXPECT_EQ(side_taken([s](double p) { return region2_t_ps(p, s); }, 4.0), Side::below) << s;
  }
  for (double h : {2700.0, 2800.0}) {
    // B2bc is a curve in p and h, so the border pressure is computed for each enthalpy instead of
    // being written as a rounded number, which could fall beside the border.
    const double p = b2bc_p_h(h);
    EXPECT_EQ(side_taken([h](double x) { return region2_t_ph(x, h); }, p), Side::above) << h;
  }
  // Here the pressure is fixed and the entropy varies, because the 2b/2c border for T(p, s) is a
  // constant entropy. Both pressures lie above 4 MPa, clear of 2a.
  for (double p : {10.0, 50.0}) {
    EXPECT_EQ(side_taken([p](double s) { return region2_t_ps(p, s); }, 5.85), Side::above) << p;
  }
}

}  // namespace
}  // namespace water
