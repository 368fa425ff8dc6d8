// A resolved single-phase state of water and the properties that can be evaluated on it.
// Regions 1, 2 and 5 are evaluated by (p [MPa], T [K]) with their Gibbs equations; region 3
// by the specific volume v [m3/kg] that a backward equation gave and the temperature T [K].
#pragma once

#include "water/basic_equations.h"
#include "water/region3.h"
#include "water/transport.h"

namespace water {

// region: 1, 2, 3 or 5; v is set in region 3, and in the other regions by with_volume.
struct State {
    int region;
    double p;
    double T;
    double v;
};

// One property: its function in each of the regions 1, 2 and 5 by (p, T), and in region 3
// by (v, T).
struct Property {
    double (*region1)(double p, double T);
    double (*region2)(double p, double T);
    double (*region5)(double p, double T);
    double (*region3)(double v, double T);
};

inline double evaluate(const Property& property, const State& state)
{
    switch (state.region) {
    case 1:
        return property.region1(state.p, state.T);
    case 2:
        return property.region2(state.p, state.T);
    case 5:
        return property.region5(state.p, state.T);
    default:
        return property.region3(state.v, state.T);
    }
}

// The two-phase rule: a property of the mixture is linear in the vapour quality x between
// its saturated-liquid and saturated-vapour values.
inline double mix(double x, double liquid, double vapour)
{
    return (1 - x) * liquid + vapour * x;
}

inline constexpr Property volume{
    region1_v_pt, region2_v_pt, region5_v_pt, [](double v, double) { return v; }};
inline constexpr Property enthalpy{
    region1_h_pt, region2_h_pt, region5_h_pt, [](double v, double T) { return region3_h_rhot(1 / v, T); }};
inline constexpr Property entropy{
    region1_s_pt, region2_s_pt, region5_s_pt, [](double v, double T) { return region3_s_rhot(1 / v, T); }};
inline constexpr Property isobaric_heat_capacity{
    region1_cp_pt, region2_cp_pt, region5_cp_pt, [](double v, double T) { return region3_cp_rhot(1 / v, T); }};
inline constexpr Property isochoric_heat_capacity{
    region1_cv_pt, region2_cv_pt, region5_cv_pt, [](double v, double T) { return region3_cv_rhot(1 / v, T); }};

// The state with its specific volume at hand, for the quantities that need it; region 3
// has it already.
inline State with_volume(State state)
{
    state.v = evaluate(volume, state);
    return state;
}

// Quantities of a state that has its volume (with_volume): the volume itself, and the
// transport formulations, which take the density 1/v and the temperature.
inline double specific_volume(const State& state) { return state.v; }
inline double dynamic_viscosity(const State& state) { return viscosity_rhot(1 / state.v, state.T); }
inline double thermal_conductivity(const State& state) { return conductivity_rhot(1 / state.v, state.T); }

}  // namespace water
