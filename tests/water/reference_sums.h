// The term sums written the plain way, as the reference for the fast evaluator: every
// term with the general power function of its double exponent, in the published order.
#pragma once

#include <cmath>
#include <cstddef>

#include "water/term_sums.h"

namespace water::test {

// The sum and the sum of the magnitudes of its terms (the scale of its rounding error).
struct ReferenceSum {
  double value = 0.0;
  double magnitude = 0.0;
};

inline ReferenceSum reference_sum(const TermTable& table, Derivative d, double x, double y) {
  ReferenceSum r;
  for (std::size_t k = 0; k < table.size; ++k) {
    const IJn& t = table.rows[k];
    const double factor = falling_factorial(t.I, d.x) * falling_factorial(t.J, d.y);
    if (factor == 0.0) continue;
    const double term = t.n * factor * std::pow(x, t.I - d.x) * std::pow(y, t.J - d.y);
    r.value += term;
    r.magnitude += std::fabs(term);
  }
  return r;
}

inline ReferenceSum reference_sum(const IdealTable& table, int d, double tau) {
  ReferenceSum r;
  for (std::size_t k = 0; k < table.size; ++k) {
    const Jn& t = table.rows[k];
    const double factor = falling_factorial(t.J, d);
    if (factor == 0.0) continue;
    const double term = t.n * factor * std::pow(tau, t.J - d);
    r.value += term;
    r.magnitude += std::fabs(term);
  }
  return r;
}

}  // namespace water::test
