// IAPWS-IF97 backward equations T(p, h) and T(p, s) of regions 1 and 2, and the
// B2bc boundary. p [MPa], h [kJ/kg], s [kJ/(kg K)] -> T [K]. No range checks.
#pragma once

namespace water {

double region1_t_ph(double p, double h);
double region1_t_ps(double p, double s);
double region2_t_ph(double p, double h);  // chooses 2a, 2b or 2c itself
double region2_t_ps(double p, double s);
double b2bc_p_h(double h);

}  // namespace water
