// The 30 gas components of the mixture model, the built-in mixtures, the heat capacity
// of ash and the per-component ideal-gas functions. T [K], t [°C].
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gas {

inline constexpr int component_count = 30;

// NASA Glenn nine-constant polynomial: cp/R = a1/T^2 + a2/T + a3 + a4 T + ... + a7 T^4;
// b1 [K] and b2 [-] are the enthalpy and entropy integration constants.
struct NasaCoefficients {
    double a1, a2, a3, a4, a5, a6, a7, b1, b2;
};

struct GasComponent {
    std::u16string_view name;    // the form written back into cells
    double molar_mass;           // kg/mol
    double gas_constant;         // J/(kg K) = 8.314472 / M
    NasaCoefficients low;        // 200-1000 K
    NasaCoefficients high;       // 1000-6000 K
    double critical_temperature; // K
    double critical_pressure;    // Pa
    double critical_volume;      // m3/mol
    double acentric_factor;      // -
    double dipole_moment;        // debye
};

// Index 0..29 is the component's identity everywhere else.
extern const std::array<GasComponent, component_count> gas_components;

// The composition of one gas, as mass fractions.
struct GasMixture {
    std::u16string name;  // built-in mixture or component name; empty for a range
    std::int32_t count = 0;
    std::array<std::int32_t, component_count> component_index{};
    std::array<double, component_count> fraction{};
};

}  // namespace gas
