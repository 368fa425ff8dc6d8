// IAPWS-IF97 region 3: the backward equations T(p,h), v(p,h), T(p,s), v(p,s) of the 2004
// supplementary release and the basic equation (Helmholtz free energy f(rho, T)).
// rho [kg/m3], T [K], p [MPa], h [kJ/kg], s [kJ/(kg K)], v [m3/kg]. No range checks.
#pragma once

namespace water {

// Enthalpy on the boundary between subregions 3a and 3b [kJ/kg].
double b3ab_h_p(double p);
double region3_t_ph(double p, double h);
double region3_v_ph(double p, double h);
double region3_t_ps(double p, double s);
double region3_v_ps(double p, double s);

double region3_h_rhot(double rho, double T);
double region3_s_rhot(double rho, double T);
double region3_cp_rhot(double rho, double T);
double region3_cv_rhot(double rho, double T);

}  // namespace water
