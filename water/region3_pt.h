// Region-3 enthalpy at (p, T) by bisection on the backward equation T3(p, h).
#pragma once

namespace water {

double region3_h_pt(double p, double T);

}  // namespace water
