// Region-3 state at (p [MPa], T [K]): the enthalpy by bisection on the backward equation
// T3(p, h), the volume from the backward equation v3(p, h) at that enthalpy.
#pragma once

#include "water/state.h"

namespace water {

// Enthalpy [kJ/kg] of the region-3 state at (p, T); only for points in region 3.
double region3_h_pt(double p, double T);

// The region-3 state at (p, T), evaluated at the given T (not at T3(p, h)).
State region3_state_pt(double p, double T);

}  // namespace water
