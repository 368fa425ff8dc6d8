// The saturation line (region 4), the B23 boundary, the region-3 saturation pressure
// by enthalpy and by entropy, and the region of a (p, T) point.
// p [MPa], T [K], h [kJ/kg], s [kJ/(kg K)].
#pragma once

namespace water {

double region4_p_t(double T);
double region4_t_p(double p);
double b23_p_t(double T);
double b23_t_p(double p);
double p3sat_h(double h);
double p3sat_s(double s);

// The region-5 pressure limit is compared after cutting p [MPa] off after its seventh
// decimal: p * 1e7 truncated toward zero to a 32-bit integer, divided by 1e7. NaN,
// infinities and pressures beyond the 32-bit range come back unchanged.
double truncate_to_seven_decimals(double p);

// 1, 2, 3, 5: the IF97 region; 4: on the saturation line; 0: outside.
int region_pt(double p, double T);

}  // namespace water
