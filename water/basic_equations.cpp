// Basic equations of regions 1, 2 and 5: derivatives of the dimensionless Gibbs free
// energy gamma(pi, tau) turned into v, h, s, cp and cv.
#include "water/basic_equations.h"

#include <cmath>

#include "water/constants.h"
#include "water/tables/if97_coefficients.h"
#include "water/term_sums.h"

namespace water {
namespace {

// Each public function maps (p, T) to a reduced point, sums the coefficient tables there for the
// derivatives it needs, and scales the result by R, with T as well for v and h. Region 1 has one
// table for the whole of gamma, while regions 2 and 5 add an ideal part to a residual part and so
// share the gas_ templates. Nothing is kept between calls, and the functions can be called in any
// order.
constexpr double R = gas_constant;

// The tables are passed as template arguments below, so they have to stay constexpr.
constexpr TermTable region1 = terms_of(region1_terms);
constexpr TermTable region2_residual = terms_of(region2_residual_terms);
constexpr TermTable region5_residual = terms_of(region5_residual_terms);
constexpr IdealTable region2_ideal = terms_of(region2_ideal_terms);
constexpr IdealTable region5_ideal = terms_of(region5_ideal_terms);

// Region 1 is written in (7.1 - pi) and (tau - 1.222); a derivative by pi changes the
// sign of the derivative by the shifted variable a = 7.1 - pi.
struct Region1Point {
  // a and b go into the term sums; the unshifted pi and tau are still needed as factors in front
  // of the derivatives.
  double pi, tau, a, b;
};

// At p = 3 and T = 300, pi is about 0.1815 and tau 4.62, which gives a of about 6.9185 and b =
// 3.398.
Region1Point region1_point(double p, double T) {
  const double pi = p / 16.53;
  const double tau = 1386.0 / T;
  return {pi, tau, 7.1 - pi, tau - 1.222};
}

// A point of region 2 or 5: pi = p / 1 MPa, tau = T* / T, c the variable of the residual
// sum (tau - 0.5 in region 2, tau itself in region 5).
struct GasPoint {
  double pi, tau, c;
};

// At T = 300, tau is 1.8 and c is 1.3; the ideal sum takes the first, the residual sum the second.
GasPoint region2_point(double p, double T) {
  const double tau = 540.0 / T;
  return {p / 1.0, tau, tau - 0.5};
}

GasPoint region5_point(double p, double T) {
  const double tau = 1000.0 / T;
  return {p / 1.0, tau, tau};
}

// The five properties of a region described by gamma0 + gammar; the volume needs only
// gamma0_pi = 1/pi and the residual part.
template <TermTable residual>
double gas_v(GasPoint g, double p, double T) {
  const double gr_pi = term_sum<residual, Derivative{1, 0}>(g.pi, g.c);
  // R is in kJ and p in MPa, so the 1000 brings the quotient to m3/kg. With no residual part, p =
  // 1 and T = 540 give 0.461526 * 540 / 1000 = 0.2492.
  return R * T * g.pi * (1.0 / g.pi + gr_pi) / (1000.0 * p);
}

template <IdealTable ideal, TermTable residual>
double gas_h(GasPoint g, double T) {
  const double g0_tau = ideal_sum<ideal, 1>(g.tau);
  const double gr_tau = term_sum<residual, Derivative{0, 1}>(g.pi, g.c);
  // The ln(pi) term of gamma0 does not depend on tau, so it drops out here, though the entropy
  // needs it.
  return R * T * g.tau * (g0_tau + gr_tau);
}

template <IdealTable ideal, TermTable residual>
double gas_s(GasPoint g) {
  // The ideal sum covers only the tau part of gamma0; ln(pi) is added by hand, so p must be
  // positive.
  const double g0 = std::log(g.pi) + ideal_sum<ideal>(g.tau);
  const double g0_tau = ideal_sum<ideal, 1>(g.tau);
  // The names bind by position and must keep the order of the Derivative list.
  const auto [gr, gr_tau] = term_sums<residual, Derivative{0, 0}, Derivative{0, 1}>(g.pi, g.c);
  return R * (g.tau * (g0_tau + gr_tau) - (g0 + gr));
}

template <IdealTable ideal, TermTable residual>
double gas_cp(GasPoint g) {
  const double g0_tautau = ideal_sum<ideal, 2>(g.tau);
  const double gr_tautau = term_sum<residual, Derivative{0, 2}>(g.pi, g.c);
  return -R * g.tau * g.tau * (g0_tautau + gr_tautau);
}

template <IdealTable ideal, TermTable residual>
double gas_cv(GasPoint g) {
  const double g0_tautau = ideal_sum<ideal, 2>(g.tau);
  const auto [gr_pi, gr_pipi, gr_tautau, gr_pitau] =
      term_sums<residual, Derivative{1, 0}, Derivative{2, 0}, Derivative{0, 2}, Derivative{1, 1}>(
          g.pi, g.c);
  const double num = 1.0 + g.pi * gr_pi - g.tau * g.pi * gr_pitau;
  // gamma0_pipi = -1/pi^2 turns into the 1.0 of the denominator once multiplied through by pi^2.
  // With a zero residual the fraction is 1, leaving cv = cp - R.
  return R * (-g.tau * g.tau * (g0_tautau + gr_tautau) - num * num / (1.0 - g.pi * g.pi * gr_pipi));
}

}  // namespace

double region1_v_pt(double p, double T) {
  const Region1Point r = region1_point(p, T);
  // One derivative by pi, hence one change of sign.
  const double g_pi = -term_sum<region1, Derivative{1, 0}>(r.a, r.b);
  return R * T * r.pi * g_pi / (1000.0 * p);
}

double region1_h_pt(double p, double T) {
  const Region1Point r = region1_point(p, T);
  const double g_tau = term_sum<region1, Derivative{0, 1}>(r.a, r.b);
  return R * T * r.tau * g_tau;
}

double region1_s_pt(double p, double T) {
  const Region1Point r = region1_point(p, T);
  const auto [g, g_tau] = term_sums<region1, Derivative{0, 0}, Derivative{0, 1}>(r.a, r.b);
  return R * (r.tau * g_tau - g);
}

double region1_cp_pt(double p, double T) {
  const Region1Point r = region1_point(p, T);
  const double g_tautau = term_sum<region1, Derivative{0, 2}>(r.a, r.b);
  return -R * r.tau * r.tau * g_tautau;
}

double region1_cv_pt(double p, double T) {
  const Region1Point r = region1_point(p, T);
  const auto [d_a, d_aa, g_tautau, d_atau] =
      term_sums<region1, Derivative{1, 0}, Derivative{2, 0}, Derivative{0, 2}, Derivative{1, 1}>(
          r.a, r.b);
  const double g_pi = -d_a;
  // Two derivatives by pi cancel the change of sign, while the mixed derivative below has one and
  // keeps it.
  const double g_pipi = d_aa;
  const double g_pitau = -d_atau;
  const double num = g_pi - r.tau * g_pitau;
  return R * (-r.tau * r.tau * g_tautau + num * num / g_pipi);
}

// Point function and tables must belong to the same region: both point functions return a
// GasPoint, so the compiler would accept a mix-up.
double region2_v_pt(double p, double T) { return gas_v<region2_residual>(region2_point(p, T), p, T); }
double region2_h_pt(double p, double T) { return gas_h<region2_ideal, region2_residual>(region2_point(p, T), T); }
double region2_s_pt(double p, double T) { return gas_s<region2_ideal, region2_residual>(region2_point(p, T)); }
double region2_cp_pt(double p, double T) { return gas_cp<region2_ideal, region2_residual>(region2_point(p, T)); }
double region2_cv_pt(double p, double T) { return gas_cv<region2_ideal, region2_residual>(region2_point(p, T)); }

double region5_v_pt(double p, double T) { return gas_v<region5_residual>(region5_point(p, T), p, T); }
double region5_h_pt(double p, double T) { return gas_h<region5_ideal, region5_residual>(region5_point(p, T), T); }
double region5_s_pt(double p, double T) { return gas_s<region5_ideal, region5_residual>(region5_point(p, T)); }
double region5_cp_pt(double p, double T) { return gas_cp<region5_ideal, region5_residual>(region5_point(p, T)); }
double region5_cv_pt(double p, double T) { return gas_cv<region5_ideal, region5_residual>(region5_point(p, T)); }

}  // namespace water
