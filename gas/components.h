// The 30 gas components of the mixture model, the built-in mixtures, the heat capacity
// of ash and the per-component ideal-gas functions. T [K], t [°C].
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gas {

inline constexpr int component_count = 30;

// T [K] = t [°C] + 273.15
inline constexpr double kelvin_offset = 273.15;
// Molar gas constant, J/(mol K); each component's R = 8.314472 / M.
inline constexpr double molar_gas_constant = 8.314472;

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

// A built-in mixture as constant data; find_gas copies it into a GasMixture.
struct PredefinedMixture {
    std::u16string_view name;
    std::int32_t count;
    std::array<std::int32_t, component_count> component_index;
    std::array<double, component_count> fraction;  // mass fractions, as stored
};

// DryAir, Air, FlueGas, NaturalGas, in the order find_gas tries them.
extern const std::array<PredefinedMixture, 4> predefined_mixtures;

// Mean heat capacity of ash between 0 °C and t.
struct AshPoint {
    double t;  // °C
    double c;  // kJ/(kg K)
};
extern const std::array<AshPoint, 27> ash_table;

// Index of the component named `name` (letters compared without case), or -1.
int find_component(std::u16string_view name);

// Resolves a built-in mixture name, then a component name (as a one-entry mixture).
// `out` is reset first; false leaves it empty.
bool find_gas(std::u16string_view name, GasMixture& out);

// Ideal-gas properties of one component at T [K]: cp [kJ/(kg K)], enthalpy relative
// to 273.15 K [kJ/kg], standard-state absolute entropy [kJ/(kg K)].
double component_cp_t(int index, double T);
double component_h_t(int index, double T);
double component_s_t(int index, double T);

// Mean heat capacity of ash between 0 °C and t [°C], kJ/(kg K): linear between the
// table points, the end values held outside them.
double ash_cp_t(double t);

// True heat capacity of ash at t [°C], d(ash_cp_t(t) t)/dt, kJ/(kg K).
double ash_true_cp_t(double t);

}  // namespace gas
