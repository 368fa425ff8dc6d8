// Region of a (p, h) or (p, s) point, the region-5 temperature by bisection and the
// single-phase state of such a point. p [MPa], h [kJ/kg], s [kJ/(kg K)], T [K].
#pragma once

#include <limits>

#include "water/state.h"

namespace water {

// What the region decision computed of the saturation line at p on its way to a two-phase
// point below 16.529 MPa: the saturation temperature Ts [K] and, of the second variable,
// y1(p, Ts) of region 1 (NaN where the decision did not need it) and y2(p, Ts) of region 2.
struct SaturationSeen {
    double Ts = std::numeric_limits<double>::quiet_NaN();
    double y1 = std::numeric_limits<double>::quiet_NaN();
    double y2 = std::numeric_limits<double>::quiet_NaN();
};

// 1, 2, 3, 5: the region; 4: two-phase; 0: outside. `seen`, where given, is filled in for a
// two-phase point below 16.529 MPa and left alone otherwise.
int region_ph(double p, double h);
int region_ps(double p, double s);
int region_ph(double p, double h, SaturationSeen* seen);
int region_ps(double p, double s, SaturationSeen* seen);
double region5_t_ph(double p, double h);
double region5_t_ps(double p, double s);

// The state of a point that region_ph (region_ps) placed in region 1, 2, 3 or 5: the
// temperature from the region's backward equation (region 5: the bisection), in region 3
// also the volume of the backward equation.
State state_ph(int region, double p, double h);
State state_ps(int region, double p, double s);

}  // namespace water
