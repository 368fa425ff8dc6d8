// Mass and volume (mole) fractions of a mixture, its molar mass and gas constant.
#pragma once

#include <array>

#include "gas/components.h"

namespace gas {

using Fractions = std::array<double, component_count>;

// x_i = M_i y_i / sum_j M_j y_j over the mixture's entries; the result sums to 1.
Fractions volume_to_mass(const GasMixture& mixture, const Fractions& y);

// y_i = (x_i / M_i) / sum_j (x_j / M_j) over the mixture's entries; the result sums to 1.
Fractions mass_to_volume(const GasMixture& mixture, const Fractions& x);

// Molar mass of the mixture, kg/kmol, from its mass fractions as they stand.
double mixture_molar_mass(const GasMixture& mixture);

// Specific gas constant of the mixture, kJ/(kg K), from its mass fractions as they stand.
double mixture_gas_constant(const GasMixture& mixture);

}  // namespace gas
