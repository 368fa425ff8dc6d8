// T3(p, h) for many enthalpies at one pressure, as a search along an isobar needs it.
// region3_isobar(p, h_lo, h_hi) works out once what depends on p alone, after which
// region3_t_ph(isobar, h) equals region3_t_ph(p, h) to the bit for every h in
// [h_lo, h_hi], at about half the cost. Inline, because the search calls it some thirty
// times per state.
#pragma once

#include <limits>

#include "water/region3.h"
#include "water/tables/region3_backward_coefficients.h"
#include "water/term_sums.h"

namespace water {

inline constexpr BackwardEquation t3a_ph{terms_of(region3a_t_ph_terms), {100.0, 0.240}, {2300.0, -0.615}, 760.0};
inline constexpr BackwardEquation t3b_ph{terms_of(region3b_t_ph_terms), {100.0, 0.298}, {2800.0, -0.720}, 860.0};

struct Region3Isobar {
  double h3ab;                   // b3ab_h_p(p) [kJ/kg]
  FoldedEquation<t3a_ph> t3a;    // the T3a sum as one coefficient per power of enthalpy
  FoldedEquation<t3b_ph> t3b;    // the T3b sum likewise
};

// A subregion that [h_lo, h_hi] does not reach is not set up (its coefficients are NaN);
// an enthalpy on the 3a/3b boundary belongs to 3b, and a NaN bound sets up both.
inline Region3Isobar region3_isobar(double p, double h_lo = -std::numeric_limits<double>::infinity(),
                                    double h_hi = std::numeric_limits<double>::infinity()) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  Region3Isobar isobar{b3ab_h_p(p), {}, {}};
  if (h_lo >= isobar.h3ab) isobar.t3a.fill(nan);
  else isobar.t3a = fold_first<t3a_ph>(p);
  if (h_hi < isobar.h3ab) isobar.t3b.fill(nan);
  else isobar.t3b = fold_first<t3b_ph>(p);
  return isobar;
}

[[gnu::always_inline]] inline double region3_t_ph(const Region3Isobar& isobar, double h) {
  if (isobar.h3ab > h) return evaluate_folded<t3a_ph>(isobar.t3a, h);
  return evaluate_folded<t3b_ph>(isobar.t3b, h);
}

}  // namespace water
