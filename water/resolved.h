// What a water worksheet function resolves from its arguments, once: no state (outside the
// range of validity), one single-phase state, or the saturated liquid and vapour mixed in
// a vapour quality. Every output the function gives is then read from that.
#pragma once

#include "water/constants.h"
#include "water/saturation.h"
#include "water/state.h"

namespace water {

struct Resolved {
    enum Kind { none, single, mixture };
    Kind kind = none;
    State state{};   // the single-phase state, or the saturated liquid of a mixture
    State vapour{};  // the saturated vapour of a mixture
    double x = 0;    // the vapour quality of a mixture
};

inline Resolved single_phase(const State& state) { return {Resolved::single, state, {}, 0}; }

// An output in worksheet units, read from a resolved input that has a state. A mixture
// mixes v, s, cp, cv, eta and lam by the two-phase rule; rho, nu and Pr are formed from
// the mixed values.
using Output = double (*)(const Resolved&);

double specific_volume_of(const Resolved& resolved);            // v [m3/kg]
double density_of(const Resolved& resolved);                    // rho [kg/m3]
double entropy_of(const Resolved& resolved);                    // s [kJ/(kg C)]
double isobaric_heat_capacity_of(const Resolved& resolved);     // cp [kJ/(kg C)]
double isochoric_heat_capacity_of(const Resolved& resolved);    // cv [kJ/(kg C)]
double dynamic_viscosity_of(const Resolved& resolved);          // eta [Pa s]
double kinematic_viscosity_of(const Resolved& resolved);        // nu [m2/s]
double thermal_conductivity_of(const Resolved& resolved);       // lam [W/(m C)]
double prandtl_number_of(const Resolved& resolved);             // Pr [-]

// The output, or the failure value where no state was resolved.
inline double answer(Output output, const Resolved& resolved)
{
    return resolved.kind == Resolved::none ? failure_value : output(resolved);
}

// The two-phase split at one pressure by a second variable y (h or s): both saturated
// states and their values y' and y'' of that variable, between which the vapour quality
// of y is taken.
struct SaturationSplit {
    SaturatedStates states;
    double y1, y2;
};

SaturationSplit enthalpy_split(double p, SaturatedEnthalpies h);
SaturationSplit entropy_split(const SaturatedStates& states);

// The worksheet functions by pressure p [MPa] and a second variable y: the region decision,
// the single-phase state in a region, and the two-phase split at p.
struct SecondVariable {
    int (*region)(double p, double y);
    State (*state)(int region, double p, double y);
    SaturationSplit (*split)(double p);
};

extern const SecondVariable by_enthalpy;
extern const SecondVariable by_entropy;

// The input (p, y) resolved; a two-phase point is split by `known` where the caller has
// the split at p already.
Resolved resolve(const SecondVariable& by, double p, double y, const SaturationSplit* known = nullptr);

// t [C] of (p [bar], y): on the saturation line the saturation temperature, without a split.
double temperature_of(const SecondVariable& by, double pressure, double y);

// nu [m2/s] of (p [bar], y): where the vapour quality of y lies in 0 to 1, linear in it
// between the saturated values; elsewhere the kinematic viscosity of the resolved input.
double kinematic_viscosity_of(const SecondVariable& by, double pressure, double y);

// The same at p [MPa] within the saturated pressures, with the split at p in hand.
double kinematic_viscosity_split(const SecondVariable& by, double p, double y, const SaturationSplit& split);

}  // namespace water
