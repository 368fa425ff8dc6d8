// Dilute-gas transport properties of components and mixtures. t [°C], p [bar].
#pragma once

#include "gas/components.h"

namespace gas {

// Dynamic viscosity of one component, Pa s (Chung et al., without the association term).
double component_eta_t(double t, int index);
// Thermal conductivity of one component, W/(m K) (Eucken).
double component_lam_t(double t, int index);
// Dynamic viscosity of a mixture, Pa s (Wilke).
double mixture_eta_t(double t, const GasMixture& mixture);
// Thermal conductivity of a mixture, W/(m K) (Wassiljewa with Mason-Saxena).
double mixture_lam_t(double t, const GasMixture& mixture);
// Kinematic viscosity, m2/s.
double mixture_nu_pt(double p, double t, const GasMixture& mixture);
// Prandtl number, with the ash's heat capacity in cp.
double mixture_pr_t(double t, const GasMixture& mixture, double ash);

}  // namespace gas
