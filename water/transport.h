// Dynamic viscosity (IAPWS 2008, industrial form), thermal conductivity (IAPS 1985
// industrial equation, revised 1998) and surface tension (IAPWS 1994).
// rho [kg/m3], T [K] -> eta [Pa s], lambda [W/(m K)], sigma [N/m].
#pragma once

namespace water {

double viscosity_rhot(double rho, double T);
double conductivity_rhot(double rho, double T);
double surface_tension_t(double T);

}  // namespace water
