/*
 * Converts fractions between mass and mole basis and reduces a mixture to its molar mass and gas
 * constant. Slot i of a fraction array belongs to component_index[i], not to component i, and in a
 * converted array the slots from count onward stay zero.
 */
#include "gas/composition.h"

namespace gas {

Fractions volume_to_mass(const GasMixture& mixture, const Fractions& y) {
    Fractions x{};
    double sum = 0;
    for (int i = 0; i < mixture.count; ++i) {
        x[i] = gas_components[mixture.component_index[i]].molar_mass * y[i];
        sum += x[i];
    }
    for (int i = 0; i < mixture.count; ++i) x[i] /= sum;
    return x;
}

Fractions mass_to_volume(const GasMixture& mixture, const Fractions& x) {
    Fractions y{};
    double sum = 0;
    for (int i = 0; i < mixture.count; ++i) {
        y[i] = x[i] / gas_components[mixture.component_index[i]].molar_mass;
        sum += y[i];
    }
    for (int i = 0; i < mixture.count; ++i) y[i] /= sum;
    return y;
}

// Needs at least one nonzero fraction. DryAir sums to about 0.034527 kmol per kg, which gives
// 28.96 kg/kmol.
double mixture_molar_mass(const GasMixture& mixture) {
    double moles = 0;  // kmol per kg
    for (int i = 0; i < mixture.count; ++i)
        moles += mixture.fraction[i] / (1000 * gas_components[mixture.component_index[i]].molar_mass);
    return 1 / moles;
}

double mixture_gas_constant(const GasMixture& mixture) {
    double r = 0;
    for (int i = 0; i < mixture.count; ++i)
        r += mixture.fraction[i] * gas_components[mixture.component_index[i]].gas_constant;
    return r / 1000;
}

}  // namespace gas
