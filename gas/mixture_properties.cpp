#include "gas/mixture_properties.h"

#include "gas/composition.h"
#include "gas/nasa_polynomial.h"

namespace gas {

namespace {

constexpr double pascal_per_bar = 100000;
constexpr double entropy_reference_pressure = 101325;  // Pa

// Mass-weighted enthalpy of the gas alone, kJ/kg.
double gas_h_t(double t, const GasMixture& mixture) {
    const double T = t + kelvin_offset;
    const TemperatureTerms x = temperature_terms(T);
    const TemperatureTerms x0 = temperature_terms(enthalpy_reference_temperature);
    double h = 0;
    for (int i = 0; i < mixture.count; ++i) {
        const GasComponent& c = gas_components[mixture.component_index[i]];
        h += mixture.fraction[i] * (nasa_h_r(nasa_set(c, T), x) - nasa_h_r(c.low, x0)) *
             c.gas_constant / 1000;
    }
    return h;
}

}  // namespace

double mixture_h_t(double t, const GasMixture& mixture, double ash) {
    // the ash's mean heat capacity from 0 °C times t [°C]
    return gas_h_t(t, mixture) + ash * ash_cp_t(t) * t;
}

double mixture_cp_t(double t, const GasMixture& mixture, double ash) {
    const double T = t + kelvin_offset;
    const TemperatureTerms x = temperature_terms(T);
    double cp = 0;
    for (int i = 0; i < mixture.count; ++i) {
        const GasComponent& c = gas_components[mixture.component_index[i]];
        cp += mixture.fraction[i] * nasa_cp_r(nasa_set(c, T), x) * c.gas_constant / 1000;
    }
    // Ash adds its true heat capacity d(ash_cp_t(t) t)/dt, so that cp = dh/dt.
    if (ash != 0) cp += ash * ash_true_cp_t(t);
    return cp;
}

double mixture_cv_t(double t, const GasMixture& mixture, double ash) {
    return mixture_cp_t(t, mixture, ash) - mixture_gas_constant(mixture);
}

double mixture_rho_pt(double p, double t, const GasMixture& mixture) {
    // R from the mass fractions as they stand (an unnormalised composition scales it)
    return p * pascal_per_bar / ((t + kelvin_offset) * 1000 * mixture_gas_constant(mixture));
}

double mixture_s_pt(double p, double t, const GasMixture& mixture) {
    const double T = t + kelvin_offset;
    const double pressure_ratio = p * pascal_per_bar / entropy_reference_pressure;
    if (mixture.count < 2) {
        // a single entry is the pure gas whatever its fraction
        const int j = mixture.component_index[0];
        const double r = molar_gas_constant / (1000 * gas_components[j].molar_mass);
        return component_s_t(j, T) - r * std::log(pressure_ratio);
    }
    const Fractions y = mass_to_volume(mixture, mixture.fraction);
    // Mole fraction of each component over all its entries: a component listed twice
    // mixes with nothing, so its entries share one logarithm.
    double component_y[component_count]{};
    for (int i = 0; i < mixture.count; ++i) component_y[mixture.component_index[i]] += y[i];
    const TemperatureTerms x = temperature_terms(T);
    double s = 0;
    for (int i = 0; i < mixture.count; ++i) {
        const GasComponent& c = gas_components[mixture.component_index[i]];
        const double r = molar_gas_constant / (1000 * c.molar_mass);
        // a vanishing entry adds no logarithm of a vanishing mole fraction
        const double mixing =
            mixture.fraction[i] >= 1e-8 ? std::log(component_y[mixture.component_index[i]] * pressure_ratio) : y[i];
        s += mixture.fraction[i] * (nasa_s_r(nasa_set(c, T), x) * c.gas_constant / 1000 - r * mixing);
    }
    return s;
}

double mixture_t_h(double h, const GasMixture& mixture, double ash) {
    return brent_solve([&](double t) { return mixture_h_t(t, mixture, ash) - h; });
}

double mixture_t_ps(double p, double s, const GasMixture& mixture) {
    return brent_solve([&](double t) { return mixture_s_pt(p, t, mixture) - s; });
}

}  // namespace gas
