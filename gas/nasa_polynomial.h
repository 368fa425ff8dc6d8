// Evaluation of the NASA Glenn nine-constant polynomials with the temperature terms
// computed once and shared by every component of a mixture.
#pragma once

#include <cmath>

#include "gas/components.h"

namespace gas {

// Temperature above which the 1000-6000 K set applies (inclusive), K.
inline constexpr double nasa_switch_temperature = 1000.0;

struct TemperatureTerms {
    double T, ln_T, inv_T, inv_T2, T2, T3, T4, T5;
};

inline TemperatureTerms temperature_terms(double T) {
    const double T2 = T * T;
    return {T, std::log(T), 1.0 / T, 1.0 / T2, T2, T2 * T, T2 * T2, T2 * T2 * T};
}

inline const NasaCoefficients& nasa_set(const GasComponent& c, double T) {
    return T < nasa_switch_temperature ? c.low : c.high;
}

// cp/R
inline double nasa_cp_r(const NasaCoefficients& a, const TemperatureTerms& x) {
    return a.a1 * x.inv_T2 + a.a2 * x.inv_T + a.a3 + a.a4 * x.T + a.a5 * x.T2 + a.a6 * x.T3 +
           a.a7 * x.T4;
}

// H/R, K
inline double nasa_h_r(const NasaCoefficients& a, const TemperatureTerms& x) {
    return -a.a1 * x.inv_T + a.a2 * x.ln_T + a.a3 * x.T + a.a4 * x.T2 / 2 + a.a5 * x.T3 / 3 +
           a.a6 * x.T4 / 4 + a.a7 * x.T5 / 5 + a.b1;
}

// S°/R
inline double nasa_s_r(const NasaCoefficients& a, const TemperatureTerms& x) {
    return -a.a1 * x.inv_T2 / 2 - a.a2 * x.inv_T + a.a3 * x.ln_T + a.a4 * x.T + a.a5 * x.T2 / 2 +
           a.a6 * x.T3 / 3 + a.a7 * x.T4 / 4 + a.b2;
}

// Enthalpy zero of every component, K: the reference is always taken from the
// 200-1000 K set.
inline constexpr double enthalpy_reference_temperature = 273.15;

}  // namespace gas
