// Backward equations T(p, h) and T(p, s) of regions 1 and 2 and the B2bc boundary.
#include "water/backward.h"

#include "water/tables/if97_coefficients.h"
#include "water/term_sums.h"

namespace water {
namespace {

constexpr BackwardEquation t1_ph{terms_of(region1_t_ph_terms), {1.0, 0.0}, {2500.0, 1.0}, 1.0};
constexpr BackwardEquation t1_ps{terms_of(region1_t_ps_terms), {1.0, 0.0}, {1.0, 2.0}, 1.0};
constexpr BackwardEquation t2a_ph{terms_of(region2a_t_ph_terms), {1.0, 0.0}, {2000.0, -2.1}, 1.0};
constexpr BackwardEquation t2b_ph{terms_of(region2b_t_ph_terms), {1.0, -2.0}, {2000.0, -2.6}, 1.0};
constexpr BackwardEquation t2c_ph{terms_of(region2c_t_ph_terms), {1.0, 25.0}, {2000.0, -1.8}, 1.0};
constexpr BackwardEquation t2a_ps{terms_of(region2a_t_ps_terms), {1.0, 0.0}, {2.0, -2.0}, 1.0};
constexpr BackwardEquation t2b_ps{terms_of(region2b_t_ps_terms), {1.0, 0.0}, {0.7853, 10.0, -1.0}, 1.0};
constexpr BackwardEquation t2c_ps{terms_of(region2c_t_ps_terms), {1.0, 0.0}, {2.9251, 2.0, -1.0}, 1.0};

// Upper pressure of subregion 2a [MPa] and the 2b/2c division of T(p, s) [kJ/(kg K)].
constexpr double region2a_pressure_limit = 4.0;
constexpr double region2bc_entropy = 5.85;

}  // namespace

double region1_t_ph(double p, double h) { return evaluate<t1_ph>(p, h); }

double region1_t_ps(double p, double s) { return evaluate<t1_ps>(p, s); }

double b2bc_p_h(double h) {
  return b2bc_n[0] + b2bc_n[1] * h + b2bc_n[2] * h * h;
}

// At exactly 4 MPa T(p, h) already uses 2b or 2c while T(p, s) still uses 2a.
double region2_t_ph(double p, double h) {
  if (p < region2a_pressure_limit) return evaluate<t2a_ph>(p, h);
  if (p < b2bc_p_h(h)) return evaluate<t2b_ph>(p, h);
  return evaluate<t2c_ph>(p, h);
}

double region2_t_ps(double p, double s) {
  if (p <= region2a_pressure_limit) return evaluate<t2a_ps>(p, s);
  if (s < region2bc_entropy) return evaluate<t2c_ps>(p, s);
  return evaluate<t2b_ps>(p, s);
}

}  // namespace water
