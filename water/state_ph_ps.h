// Region of a (p, h) or (p, s) point and the region-5 temperature by bisection.
// p [MPa], h [kJ/kg], s [kJ/(kg K)], T [K].
#pragma once

namespace water {

int region_ph(double p, double h);
int region_ps(double p, double s);
double region5_t_ph(double p, double h);
double region5_t_ps(double p, double s);

}  // namespace water
