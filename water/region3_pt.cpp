// Region-3 state by pressure and temperature, found by inverting the backward equation
// T3(p, h) instead of iterating the basic equation for the density.
#include "water/region3_pt.h"

#include "water/basic_equations.h"
#include "water/bisection.h"
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3.h"
#include "water/region3_isobar.h"
#include "water/saturation.h"

namespace water {

// Bisection on h over a bracket on which T3(p, h) rises: below the critical pressure the
// part of region 3 on the liquid or the vapour side of the saturation line, above it the
// whole span between region 1 at 623.15 K and region 2 on B23.
double region3_h_pt(double p, double T)
{
    double lo;
    double hi;
    if (p < critical_pressure && T <= region4_t_p(p)) {
        lo = region1_h_pt(p, region3_saturation_temperature);
        hi = region4_h1_p(p);
    } else if (p < critical_pressure) {
        lo = region4_h2_p(p);
        hi = region2_h_pt(p, b23_t_p(p));
    } else {
        lo = region1_h_pt(p, region3_saturation_temperature);
        hi = region2_h_pt(p, b23_t_p(p));
    }

    // The pressure is fixed along the search: what T3 needs of it is worked out once, for
    // the subregions the bracket reaches (midpoints stay within [lo, hi]).
    const Region3Isobar isobar = region3_isobar(p, lo, hi);
    return bisect([&](double h) { return region3_t_ph(isobar, h); }, T, lo, hi);
}

State region3_state_pt(double p, double T)
{
    return {3, p, T, region3_v_ph(p, region3_h_pt(p, T))};
}

}  // namespace water
