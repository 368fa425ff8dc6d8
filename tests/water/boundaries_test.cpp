#include "water/boundaries.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/water/reference/if97_reference.h"
#include "tests/water/worst_row.h"
#include "water/constants.h"
#include "water/tables/if97_coefficients.h"

namespace water {
namespace {

using test::Published1;
using test::expect_rows;

// The saturation equations with every power taken by the general power function.
double plain_p_t(double T) {
  const double* n = region4_n;
  const double theta = T + n[8] / (T - n[9]);
  const double A = theta * theta + n[0] * theta + n[1];
  const double B = n[2] * theta * theta + n[3] * theta + n[4];
  const double C = n[5] * theta * theta + n[6] * theta + n[7];
  return std::pow(2.0 * C / (-B + std::pow(B * B - 4.0 * A * C, 0.5)), 4.0);
}

double plain_t_p(double p) {
  const double* n = region4_n;
  const double beta = std::pow(p, 0.25);
  const double E = beta * beta + n[2] * beta + n[5];
  const double F = n[0] * beta * beta + n[3] * beta + n[6];
  const double G = n[1] * beta * beta + n[4] * beta + n[7];
  const double D = 2.0 * G / (-F - std::pow(F * F - 4.0 * E * G, 0.5));
  return (n[9] + D - std::pow((n[9] + D) * (n[9] + D) - 4.0 * (n[8] + n[9] * D), 0.5)) / 2.0;
}

// The region tests one after the other as listed, computing ps and pB every time.
int stepwise_region_pt(double p, double T) {
  if (p < region4_p_t(273.15)) return 0;
  if (p > 100) return 0;
  if (T < 273.15) return 0;
  if (T > 2273.15) return 0;
  const double ps = region4_p_t(T);
  const double pB = b23_p_t(T);
  if (T <= 647.096 && std::fabs(p - ps) <= 1e-5) return 4;
  if (T <= 623.15) {
    if (p >= ps && p <= 100) return 1;
    if (p > 0 && p <= ps) return 2;
  }
  if (623.15 < T && T <= 863.15 && 0 < p && p <= pB) return 2;
  if (863.15 < T && T <= 1073.15 && 0 < p && p <= 100) return 2;
  if (623.15 <= T && T <= 863.15 && pB <= p && p <= 100) return 3;
  if (1073.15 <= T && T <= 2273.15 && p > 0) {
    const double p50 = static_cast<std::int32_t>(p * 1e7) / 1e7;  // p <= 100 here
    if (p50 <= 50) return 5;
  }
  return 0;
}

// IAPWS-IF97 Tables 35 and 36, the B23 check values: nine significant digits.
constexpr Published1 nine_digits[] = {
    {"region4_p_t", region4_p_t, 300, 3.53658941e-3},
    {"region4_p_t", region4_p_t, 500, 2.63889776},
    {"region4_p_t", region4_p_t, 600, 12.3443146},
    {"region4_p_t", region4_p_t, 273.15, 6.11212677e-4},
    {"region4_p_t", region4_p_t, 647.096, 22.0640000},
    {"region4_t_p", region4_t_p, 0.1, 372.755919},
    {"region4_t_p", region4_t_p, 1, 453.035632},
    {"region4_t_p", region4_t_p, 10, 584.149488},
    {"b23_p_t", b23_p_t, 623.15, 16.5291643},
    {"b23_t_p", b23_t_p, 16.5291643, 623.150000},
    {"b23_p_t", b23_p_t, 863.15, 100.000000},
};

// Verification values of p3sat(h) and p3sat(s): ten digits.
constexpr Published1 ten_digits[] = {
    {"p3sat_h", p3sat_h, 1700, 17.24175718},
    {"p3sat_h", p3sat_h, 2400, 20.18090839},
    {"p3sat_s", p3sat_s, 3.8, 16.87755057},
    {"p3sat_s", p3sat_s, 5.2, 16.68968482},
};

TEST(Boundaries, ReproduceThePublishedValues) {
  expect_rows<Published1>(nine_digits, 5e-9);
  expect_rows<Published1>(ten_digits, 5e-10);
}

TEST(Boundaries, LowestPressureIsTheSaturationPressureAtTheLowestTemperature) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(lowest_pressure),
            std::bit_cast<std::uint64_t>(region4_p_t(lowest_temperature)));
}

// Square roots and squares in place of the general power function, all along the
// saturation line. Both are rounded; near the critical point the saturation equations
// magnify a last-bit difference of p^(1/4) or of a square root about a hundredfold,
// whichever way the roots are taken (there 1e-13 of T is 6e-11 K).
TEST(Boundaries, SaturationEquationsAgreeWithTheirPowerForm) {
  double worst_p = 0, worst_t = 0;
  for (int k = 0; k <= 20000; ++k) {
    const double T = 273.15 + (647.096 - 273.15) * k / 20000;
    const double p = lowest_pressure + (22.064 - lowest_pressure) * k / 20000;
    worst_p = std::fmax(worst_p, test::relative_error(region4_p_t(T), plain_p_t(T)));
    worst_t = std::fmax(worst_t, test::relative_error(region4_t_p(p), plain_t_p(p)));
  }
  EXPECT_LE(worst_p, 2e-14);
  EXPECT_LE(worst_t, 2e-13);
}

TEST(Boundaries, SaturationLineAgreesWithAnIndependentImplementation) {
  double worst_p = 0, worst_t = 0;
  for (const auto& pt : reference::saturation_line) {
    worst_p = std::fmax(worst_p, test::relative_error(region4_p_t(pt.T), pt.p));
    worst_t = std::fmax(worst_t, test::relative_error(region4_t_p(pt.p), pt.T));
  }
  EXPECT_LT(worst_p, 1e-12);
  EXPECT_LT(worst_t, 1e-12);
}

// Within the 32-bit range the pressure is cut off after its seventh decimal of a MPa;
// beyond it (and for NaN and infinities) it keeps its value.
TEST(Boundaries, TruncationToSevenDecimals) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double p, expected;
  } cases[] = {
      {50.00000005, 50.0},       {50.0000001, 50.0000001}, {-50.00000005, -50.0},
      {1e-8, 0.0},               {214.7483647, 214.7483647}, {214.7483648, 214.7483648},
      {-214.7483648, -214.7483648}, {1e300, 1e300},        {-1e300, -1e300},
      {inf, inf},                {-inf, -inf},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate_to_seven_decimals(c.p), c.expected) << c.p;
  EXPECT_TRUE(std::isnan(truncate_to_seven_decimals(std::nan(""))));
}

TEST(Boundaries, RegionOfPressureAndTemperature) {
  const double p_low = region4_p_t(273.15);
  const double ps373 = region4_p_t(373.15);
  const double pB700 = b23_p_t(700);
  const struct {
    double p, T;
    int region;
  } cases[] = {
      {3, 300, 1},
      {0.0035, 300, 2},
      {25, 650, 3},
      {0.5, 1500, 5},
      {30, 2000, 5},
      {1e-4, 300, 0},
      {3, 273.149, 0},
      {101, 500, 0},
      {50, 2273.16, 0},
      {100, 300, 1},
      {100.0000001, 300, 0},
      {3, 2273.15, 5},
      // the 1e-5 MPa band around the saturation pressure (0.101417978 MPa at 373.15 K)
      {ps373 + 5e-6, 373.15, 4},
      {ps373 - 5e-6, 373.15, 4},
      {0.101437978, 373.15, 1},
      {0.101397978, 373.15, 2},
      {22.064, 647.096, 4},
      {22.064, 647.1, 3},
      {p_low, 273.15, 4},
      {p_low, 300, 2},
      {std::nextafter(p_low, 0.0), 300, 0},
      // 623.15 K is regions 1 and 2 only
      {20, 623.15, 1},
      {10, 623.15, 2},
      // on B23 the point is region 2, just above it region 3
      {pB700, 700, 2},
      {pB700 + 1e-9, 700, 3},
      {100, 863.15, 2},
      {100, 863.16, 2},
      // 1073.15 K belongs to region 2; region 5 only up to 50 MPa, cut after 7 decimals
      {60, 1073.15, 2},
      {60, 1073.16, 0},
      {0.1, 1073.15, 2},
      {0.1, 1073.16, 5},
      {50.00000005, 1500, 5},
      {50.0000001, 1500, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(region_pt(c.p, c.T), c.region) << "p = " << c.p << " MPa, T = " << c.T << " K";
  }
}

// The decision computes only what it compares; it must answer exactly as the full
// sequence of tests does, on every boundary and on both sides of it.
TEST(Boundaries, RegionDecisionFollowsTheStepwiseOrder) {
  std::vector<double> temperatures, pressures;
  auto around = [](std::vector<double>& v, double x) {
    v.push_back(x);
    v.push_back(std::nextafter(x, -INFINITY));
    v.push_back(std::nextafter(x, INFINITY));
  };
  for (double T : {273.15, 623.15, 647.096, 863.15, 1073.15, 2273.15}) around(temperatures, T);
  for (int k = 0; k <= 400; ++k) temperatures.push_back(270.0 + 2010.0 * k / 400);
  for (double p : {lowest_pressure, 16.5291643, 22.064, 50.0, 50.00000005, 50.0000001, 100.0})
    around(pressures, p);
  for (int k = 0; k <= 400; ++k) pressures.push_back(std::pow(10.0, -4 + 6.1 * k / 400));
  const std::size_t grid_temperatures = temperatures.size();
  for (std::size_t i = 0; i < grid_temperatures; ++i) {
    const double T = temperatures[i];
    if (T <= 647.096) {
      const double ps = region4_p_t(T);
      for (double d : {-1e-5, 0.0, 1e-5}) around(pressures, ps + d);
    }
    if (T >= 623.15 && T <= 863.15) around(pressures, b23_p_t(T));
  }
  pressures.push_back(std::nan(""));
  temperatures.push_back(std::nan(""));
  int mismatches = 0;
  for (double T : temperatures) {
    for (double p : pressures) {
      if (region_pt(p, T) != stepwise_region_pt(p, T)) {
        if (++mismatches <= 5) ADD_FAILURE() << "p = " << p << " MPa, T = " << T << " K";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Boundaries, RegionOfNonFiniteArgumentsIsOutside) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {nan, -nan, inf, -inf, failure_value};
  for (double bad : values) {
    for (double good_p : {3.0, 0.5, 25.0}) EXPECT_EQ(region_pt(good_p, bad), 0) << bad;
    for (double good_t : {300.0, 650.0, 1500.0}) EXPECT_EQ(region_pt(bad, good_t), 0) << bad;
    EXPECT_EQ(region_pt(bad, bad), 0) << bad;
  }
  EXPECT_EQ(region_pt(1e308, 1500), 0);
  EXPECT_EQ(region_pt(-1e308, 1500), 0);
}

// The equations answer every double without trapping; only the numbers are checked
// elsewhere.
TEST(Boundaries, EquationsAcceptAnyDouble) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (double x : {std::nan(""), inf, -inf, 0.0, -0.0, -1.0, 1e308, -1e308, 650.17534844798}) {
    (void)region4_p_t(x);
    (void)region4_t_p(x);
    (void)b23_p_t(x);
    (void)b23_t_p(x);
    (void)p3sat_h(x);
    (void)p3sat_s(x);
  }
  EXPECT_TRUE(std::isnan(region4_t_p(-1.0)));
  EXPECT_TRUE(std::isnan(b23_t_p(10.0)));
}

}  // namespace
}  // namespace water
