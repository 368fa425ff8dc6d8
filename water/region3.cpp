// Region 3: the Helmholtz basic equation phi(delta, tau) and the backward equations
// T, v by (p, h) and by (p, s) with their 3a/3b divisions.
#include "water/region3.h"
#include "water/region3_isobar.h"

#include <cmath>

#include "water/constants.h"
#include "water/tables/if97_coefficients.h"
#include "water/tables/region3_backward_coefficients.h"
#include "water/term_sums.h"

namespace water {
namespace {

constexpr double R = gas_constant;
constexpr TermTable helmholtz = terms_of(region3_terms);

// Entropy at the critical point: the 3a/3b division of the equations by entropy.
constexpr double critical_entropy = 4.41202148223476;  // kJ/(kg K)

constexpr BackwardEquation v3a_ph{terms_of(region3a_v_ph_terms), {100.0, 0.128}, {2100.0, -0.727}, 0.0028};
constexpr BackwardEquation v3b_ph{terms_of(region3b_v_ph_terms), {100.0, 0.0661}, {2800.0, -0.720}, 0.0088};
constexpr BackwardEquation t3a_ps{terms_of(region3a_t_ps_terms), {100.0, 0.240}, {4.4, -0.703}, 760.0};
constexpr BackwardEquation t3b_ps{terms_of(region3b_t_ps_terms), {100.0, 0.760}, {5.3, -0.818}, 860.0};
constexpr BackwardEquation v3a_ps{terms_of(region3a_v_ps_terms), {100.0, 0.187}, {4.4, -0.755}, 0.0028};
constexpr BackwardEquation v3b_ps{terms_of(region3b_v_ps_terms), {100.0, 0.298}, {5.3, -0.816}, 0.0088};

struct Region3Point {
  double delta, tau;
};

Region3Point region3_point(double rho, double T) {
  return {rho / critical_density, critical_temperature / T};
}

}  // namespace

double region3_h_rhot(double rho, double T) {
  const auto [d, t] = region3_point(rho, T);
  const auto [s_d, s_t] = term_sums<helmholtz, Derivative{1, 0}, Derivative{0, 1}>(d, t);
  const double phi_delta = region3_n1 / d + s_d;
  return R * T * (t * s_t + d * phi_delta);
}

double region3_s_rhot(double rho, double T) {
  const auto [d, t] = region3_point(rho, T);
  const auto [s, s_t] = term_sums<helmholtz, Derivative{0, 0}, Derivative{0, 1}>(d, t);
  const double phi = region3_n1 * std::log(d) + s;
  return R * (t * s_t - phi);
}

double region3_cp_rhot(double rho, double T) {
  const auto [d, t] = region3_point(rho, T);
  const auto [s_d, s_dd, s_tt, s_dt] =
      term_sums<helmholtz, Derivative{1, 0}, Derivative{2, 0}, Derivative{0, 2}, Derivative{1, 1}>(
          d, t);
  const double phi_delta = region3_n1 / d + s_d;
  const double phi_deltadelta = -region3_n1 / (d * d) + s_dd;
  const double num = d * phi_delta - d * t * s_dt;
  return R * (-t * t * s_tt + num * num / (2.0 * d * phi_delta + d * d * phi_deltadelta));
}

double region3_cv_rhot(double rho, double T) {
  const auto [d, t] = region3_point(rho, T);
  return -R * t * t * term_sum<helmholtz, Derivative{0, 2}>(d, t);
}

double b3ab_h_p(double p) {
  const double pi = p / 1.0;
  return b3ab_n[0] + b3ab_n[1] * pi + b3ab_n[2] * pi * pi + b3ab_n[3] * pi * pi * pi;
}

// An enthalpy on the 3a/3b boundary belongs to 3b. T3 folds the pressure in first, in
// both forms, so that the isobar form gives the same bits.
double region3_t_ph(double p, double h) {
  if (b3ab_h_p(p) > h) return evaluate_folded<t3a_ph>(fold_first<t3a_ph>(p), h);
  return evaluate_folded<t3b_ph>(fold_first<t3b_ph>(p), h);
}

double region3_v_ph(double p, double h) {
  return b3ab_h_p(p) > h ? evaluate<v3a_ph>(p, h) : evaluate<v3b_ph>(p, h);
}

double region3_t_ps(double p, double s) {
  return s <= critical_entropy ? evaluate<t3a_ps>(p, s) : evaluate<t3b_ps>(p, s);
}

double region3_v_ps(double p, double s) {
  return s <= critical_entropy ? evaluate<v3a_ps>(p, s) : evaluate<v3b_ps>(p, s);
}

}  // namespace water
