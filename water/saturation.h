// Saturated-liquid and saturated-vapour enthalpies, also on the region-3 part of the
// saturation line, the vapour quality by entropy, and the saturated states from which the
// properties of the two ends of the saturation line are evaluated. p [MPa], T [K].
#pragma once

#include "water/state.h"

namespace water {

double region4_h1_p(double p);
double region4_h2_p(double p);
double region4_x_ps(double p, double s);

// h' and h'' [kJ/kg] together, as region4_h1_p and region4_h2_p give them.
struct SaturatedEnthalpies {
    double liquid, vapour;
};
SaturatedEnthalpies region4_h_p(double p);

enum class Phase { liquid, vapour };

// h' or h'' [kJ/kg].
double region4_h_p(Phase phase, double p);

// The saturated state at pressure p: the region-1 (liquid) or region-2 (vapour) state at
// the saturation temperature below 16.529 MPa; from there on the region-3 state at the
// saturation temperature with the volume of the backward equation v3(p, h) at the phase's
// saturated enthalpy h [kJ/kg].
State region4_state_p(Phase phase, double p);

// Both saturated states at pressure p, as region4_state_p gives them; from 16.529 MPa on
// made from h' and h'' (computed here, or given by a caller that has them).
struct SaturatedStates {
    State liquid, vapour;
};
SaturatedStates region4_states_p(double p);
SaturatedStates region4_states_p(double p, SaturatedEnthalpies h);

// The same below 16.529 MPa, where they are the region-1 and region-2 states at the
// saturation temperature Ts = region4_t_p(p), for a caller that has Ts.
SaturatedStates region4_states_below(double p, double Ts);

// The saturated state at temperature T: at the saturation pressure, in region 3 above
// 623.15 K.
State region4_state_t(Phase phase, double T);

}  // namespace water
