// The region-3 backward equations T3a(p, h) and T3b(p, h) as evaluated by region3_t_ph,
// shared with the (p, T) bisection, which evaluates them at one fixed pressure.
#pragma once

#include "water/tables/region3_backward_coefficients.h"
#include "water/term_sums.h"

namespace water {

inline constexpr BackwardEquation t3a_ph{terms_of(region3a_t_ph_terms), {100.0, 0.240}, {2300.0, -0.615}, 760.0};
inline constexpr BackwardEquation t3b_ph{terms_of(region3b_t_ph_terms), {100.0, 0.298}, {2800.0, -0.720}, 860.0};

}  // namespace water
