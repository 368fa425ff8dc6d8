#include "water/region3.h"
#include "water/region3_isobar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/water/side_of_boundary.h"
#include "tests/water/worst_row.h"

namespace water {
namespace {

using test::Published;
using test::Side;
using test::expect_rows;
using test::side_taken;

// IAPWS-IF97 Table 33 (the cv value is that of the same formula) and the verification
// values of the region-3 backward equations by (p, h): nine significant digits.
constexpr Published nine_digits[] = {
    {"region3_h_rhot", region3_h_rhot, 500, 650, 1863.43019},
    {"region3_s_rhot", region3_s_rhot, 500, 650, 4.05427273},
    {"region3_cp_rhot", region3_cp_rhot, 500, 650, 13.8935717},
    {"region3_cv_rhot", region3_cv_rhot, 500, 650, 3.19131787},
    {"region3_h_rhot", region3_h_rhot, 200, 650, 2375.12401},
    {"region3_s_rhot", region3_s_rhot, 200, 650, 4.85438792},
    {"region3_cp_rhot", region3_cp_rhot, 200, 650, 44.6579342},
    {"region3_h_rhot", region3_h_rhot, 500, 750, 2258.68845},
    {"region3_s_rhot", region3_s_rhot, 500, 750, 4.46971906},
    {"region3_cp_rhot", region3_cp_rhot, 500, 750, 6.34165359},
    {"region3_t_ph", region3_t_ph, 20, 1700, 629.308389},
    {"region3_v_ph", region3_v_ph, 20, 1700, 1.74990396e-3},
    {"region3_t_ph", region3_t_ph, 20, 2500, 641.841805},
    {"region3_v_ph", region3_v_ph, 20, 2500, 6.67054704e-3},
    {"region3_t_ph", region3_t_ph, 100, 2700, 842.046088},
    {"region3_v_ph", region3_v_ph, 100, 2700, 2.40423500e-3},
};

// Verification values of the region-3 backward equations by (p, s): ten digits.
constexpr Published ten_digits[] = {
    {"region3_t_ps", region3_t_ps, 20, 3.8, 628.2959869},
    {"region3_v_ps", region3_v_ps, 20, 3.8, 0.001733791463},
    {"region3_t_ps", region3_t_ps, 100, 5, 847.4332825},
    {"region3_v_ps", region3_v_ps, 100, 5, 0.002449610757},
};

TEST(Region3, ReproducesThePublishedValues) {
  expect_rows<Published>(nine_digits, 5e-9);
  expect_rows<Published>(ten_digits, 5e-10);
  EXPECT_NEAR(b3ab_h_p(25), 2095.93645, 5e-9 * 2095.93645);
}

// The 3a/3b boundary belongs to 3b by enthalpy and to 3a by entropy.
TEST(Region3, BoundaryBetweenSubregionsBelongsToTheRightSide) {
  for (double p : {25.0, 40.0, 100.0}) {
    const double h = b3ab_h_p(p);
    EXPECT_EQ(side_taken([p](double x) { return region3_t_ph(p, x); }, h), Side::above) << p;
    EXPECT_EQ(side_taken([p](double x) { return region3_v_ph(p, x); }, h), Side::above) << p;
    const double s = 4.41202148223476;
    EXPECT_EQ(side_taken([p](double x) { return region3_t_ps(p, x); }, s), Side::below) << p;
    EXPECT_EQ(side_taken([p](double x) { return region3_v_ps(p, x); }, s), Side::below) << p;
  }
}

// Along an isobar T3 folds the pressure in once; every enthalpy, the 3a/3b boundary
// included, must come out to the bit as from the two-argument form.
TEST(Region3, IsobarFormGivesTheSameBits) {
  int differences = 0;
  for (int i = 0; i <= 60; ++i) {
    const double p = 16.5 + 83.5 * i / 60;
    const Region3Isobar isobar = region3_isobar(p);
    EXPECT_EQ(isobar.h3ab, b3ab_h_p(p));
    std::vector<double> enthalpies{isobar.h3ab, std::nextafter(isobar.h3ab, 0.0)};
    for (int j = 0; j <= 200; ++j) enthalpies.push_back(1500.0 + 1300.0 * j / 200);
    for (double h : enthalpies) differences += region3_t_ph(isobar, h) != region3_t_ph(p, h);
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace water
