// Region of a (p, h) or (p, s) point, the region-5 temperature by bisection and the
// single-phase state of such a point. p [MPa], h [kJ/kg], s [kJ/(kg K)], T [K].
#pragma once

#include "water/state.h"

namespace water {

int region_ph(double p, double h);
int region_ps(double p, double s);
double region5_t_ph(double p, double h);
double region5_t_ps(double p, double s);

// The state of a point that region_ph (region_ps) placed in region 1, 2, 3 or 5: the
// temperature from the region's backward equation (region 5: the bisection), in region 3
// also the volume of the backward equation.
State state_ph(int region, double p, double h);
State state_ps(int region, double p, double s);

}  // namespace water
