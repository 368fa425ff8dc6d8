// The saturation line, the B23 boundary, p3sat(h), p3sat(s) and the region of a (p, T)
// point.
#include "water/boundaries.h"

#include <cmath>
#include <cstdint>

#include "water/constants.h"
#include "water/tables/if97_coefficients.h"
#include "water/tables/region3_backward_coefficients.h"
#include "water/term_sums.h"

namespace water {
namespace {

constexpr BackwardEquation p3sat_of_h{terms_of(p3sat_h_terms), {2600.0, -1.02}, {2600.0, -0.608}, 22.0};
constexpr BackwardEquation p3sat_of_s{terms_of(p3sat_s_terms), {5.2, -1.03}, {5.2, -0.699}, 22.0};

}  // namespace

double truncate_to_seven_decimals(double p) {
  const double scaled = p * 1e7;
  // Only values that fit a 32-bit integer are truncated; NaN, infinities and larger
  // magnitudes (beyond 214 MPa, far outside every region) keep their value, which
  // answers every comparison with 50 MPa the same way.
  if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return p;
  return static_cast<std::int32_t>(scaled) / 1e7;
}

// The powers 1/2, 1/4 and 4 of the saturation equations are taken as square roots and
// squares: the same values as the general power function, to the last bit or one.
double region4_p_t(double T) {
  const double* n = region4_n;
  const double theta = T + n[8] / (T - n[9]);
  const double theta2 = theta * theta;
  const double A = theta2 + n[0] * theta + n[1];
  const double B = n[2] * theta2 + n[3] * theta + n[4];
  const double C = n[5] * theta2 + n[6] * theta + n[7];
  const double root = 2.0 * C / (-B + std::sqrt(B * B - 4.0 * A * C));
  const double square = root * root;
  return square * square;
}

double region4_t_p(double p) {
  const double* n = region4_n;
  const double beta = std::sqrt(std::sqrt(p));
  const double beta2 = beta * beta;
  const double E = beta2 + n[2] * beta + n[5];
  const double F = n[0] * beta2 + n[3] * beta + n[6];
  const double G = n[1] * beta2 + n[4] * beta + n[7];
  const double D = 2.0 * G / (-F - std::sqrt(F * F - 4.0 * E * G));
  return (n[9] + D - std::sqrt((n[9] + D) * (n[9] + D) - 4.0 * (n[8] + n[9] * D))) / 2.0;
}

double b23_p_t(double T) {
  return (b23_n[0] + b23_n[1] * T) + b23_n[2] * (T * T);
}

double b23_t_p(double p) {
  return b23_n[3] + std::pow((p - b23_n[4]) / b23_n[2], 0.5);
}

double p3sat_h(double h) {
  return evaluate<p3sat_of_h>(h, h);
}

double p3sat_s(double s) {
  return evaluate<p3sat_of_s>(s, s);
}

// The tests run in a fixed order with exact comparisons, so that each boundary point
// falls where the order puts it; every test is written so that a NaN fails it. The
// saturation pressure is computed only up to the critical temperature and the B23
// pressure only between 623.15 K and 863.15 K, the only places they are compared.
int region_pt(double p, double T) {
  if (p < lowest_pressure) return 0;
  if (p > highest_pressure) return 0;
  if (T < lowest_temperature) return 0;
  if (T > 2273.15) return 0;
  if (T <= critical_temperature) {
    const double ps = region4_p_t(T);
    if (std::fabs(p - ps) <= 1e-5) return 4;
    if (T <= 623.15) {
      if (p >= ps && p <= highest_pressure) return 1;
      if (p > 0.0 && p <= ps) return 2;
    }
  }
  if (T >= 623.15 && T <= 863.15) {
    const double pB = b23_p_t(T);
    if (T > 623.15 && p > 0.0 && p <= pB) return 2;  // on B23 itself: region 2
    if (p >= pB && p <= highest_pressure) return 3;
  }
  if (T > 863.15 && T <= 1073.15 && p > 0.0 && p <= highest_pressure) return 2;
  if (T >= 1073.15 && T <= 2273.15 && p > 0.0 && truncate_to_seven_decimals(p) <= 50.0) return 5;
  return 0;
}

}  // namespace water
