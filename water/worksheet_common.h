// What the water worksheet functions share: the unit conversions at the worksheet boundary,
// the ranges of the saturation line and the derived outputs. Each is written exactly as
// the worksheet values are defined (a multiplication by 0.1, not a division by 10).
#pragma once

#include <cmath>

#include "water/boundaries.h"
#include "water/constants.h"

namespace water {

// What a worksheet function answers for its result x: x, or the failure value when x
// is infinite. An infinity comes from a formula linear in an unbounded argument (the
// vapour quality of an enthalpy of 1e308, the enthalpy of such a quality); Excel shows
// none, and a caller that computes on could not tell it from a result. Every water
// worksheet function's result goes through here; a NaN stays the NaN it is.
inline double worksheet_answer(double x)
{
    return std::isinf(x) ? failure_value : x;
}

inline double bar_to_mpa(double p_bar) { return p_bar * 0.1; }
inline double mpa_to_bar(double p) { return p / 0.1; }
inline double celsius_to_kelvin(double t) { return t + 273.15; }
inline double kelvin_to_celsius(double T) { return T - 273.15; }

// Pressures [MPa] of the saturated states: from the saturation pressure at 273.15 K up to
// the critical pressure, exclusive. Written so that a NaN fails.
inline bool saturated_pressure_in_range(double p)
{
    return p >= lowest_pressure && p < critical_pressure;
}

// Temperatures [K] of the saturated states: 273.15 K up to the critical temperature,
// exclusive.
inline bool saturated_temperature_in_range(double T)
{
    return T >= lowest_temperature && T < critical_temperature;
}

// f(p) of a pressure [bar] of the saturated states, p in MPa; the failure value elsewhere.
template <class F>
double at_saturated_pressure(double pressure, F f)
{
    const double p = bar_to_mpa(pressure);
    return saturated_pressure_in_range(p) ? worksheet_answer(f(p)) : failure_value;
}

// f(p, y) of a pressure [bar] of the saturated states, p in MPa; the failure value elsewhere.
template <double (*f)(double p, double y)>
double at_saturated_pressure(double pressure, double y)
{
    return at_saturated_pressure(pressure, [y](double p) { return f(p, y); });
}

// f(T) of a temperature [C] of the saturated states, T in K; the failure value elsewhere.
template <class F>
double at_saturated_temperature(double temperature, F f)
{
    const double T = celsius_to_kelvin(temperature);
    return saturated_temperature_in_range(T) ? worksheet_answer(f(T)) : failure_value;
}

// Vapour quality of enthalpy h between the saturated enthalpies h1 and h2; not clamped.
inline double vapour_quality(double h, double h1, double h2)
{
    return (h - h1) / (h2 - h1);
}

inline double density(double v) { return 1 / v; }
inline double kinematic_viscosity(double eta, double v) { return eta / (1 / v); }
inline double prandtl_number(double cp, double eta, double lambda)
{
    return ((cp * 1000) * eta) / lambda;
}

}  // namespace water
