// What a water worksheet function resolves from its arguments, once: no state (outside the
// range of validity), one single-phase state, or the saturated liquid and vapour mixed in
// a vapour quality. Every output the function gives is then read from that.
#pragma once

#include "water/boundaries.h"
#include "water/constants.h"
#include "water/saturation.h"
#include "water/state.h"
#include "water/state_ph_ps.h"
#include "water/worksheet_common.h"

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
// the mixed values. Inline, so that a worksheet function compiles to its own straight path.
using Output = double (*)(const Resolved&);

// The quantity q of the single-phase state, or the two-phase rule over the saturated
// states.
template <class Quantity>
[[gnu::always_inline]] inline double mixed(Quantity q, const Resolved& resolved)
{
    if (resolved.kind == Resolved::mixture) {
        return mix(resolved.x, q(resolved.state), q(resolved.vapour));
    }
    return q(resolved.state);
}

// The same for a quantity of a state with its volume at hand.
template <class Quantity>
[[gnu::always_inline]] inline double mixed_with_volume(Quantity q, const Resolved& resolved)
{
    return mixed([q](const State& state) { return q(with_volume(state)); }, resolved);
}

// The resolved input with the volume of each of its states at hand, for outputs that read
// several quantities needing it.
inline Resolved with_volumes(Resolved resolved)
{
    resolved.state = with_volume(resolved.state);
    if (resolved.kind == Resolved::mixture) {
        resolved.vapour = with_volume(resolved.vapour);
    }
    return resolved;
}

template <const Property& property>
double property_of(const State& state)
{
    return evaluate(property, state);
}

// v [m3/kg], rho [kg/m3], s, cp, cv [kJ/(kg C)], eta [Pa s], nu [m2/s], lam [W/(m C)], Pr [-].
inline double v_of(const Resolved& resolved)
{
    return mixed_with_volume(specific_volume, resolved);
}

inline double rho_of(const Resolved& resolved)
{
    return density(v_of(resolved));
}

inline double s_of(const Resolved& resolved)
{
    return mixed(property_of<entropy>, resolved);
}

inline double cp_of(const Resolved& resolved)
{
    return mixed(property_of<isobaric_heat_capacity>, resolved);
}

inline double cv_of(const Resolved& resolved)
{
    return mixed(property_of<isochoric_heat_capacity>, resolved);
}

inline double eta_of(const Resolved& resolved)
{
    return mixed_with_volume(dynamic_viscosity, resolved);
}

inline double lam_of(const Resolved& resolved)
{
    return mixed_with_volume(thermal_conductivity, resolved);
}

inline double nu_of(const Resolved& resolved)
{
    const Resolved with_v = with_volumes(resolved);
    return kinematic_viscosity(mixed(dynamic_viscosity, with_v), mixed(specific_volume, with_v));
}

inline double pr_of(const Resolved& resolved)
{
    const Resolved with_v = with_volumes(resolved);
    return prandtl_number(mixed(property_of<isobaric_heat_capacity>, resolved),
                          mixed(dynamic_viscosity, with_v), mixed(thermal_conductivity, with_v));
}

// The output as a worksheet function answers it, or the failure value where no state was
// resolved.
inline double answer(Output output, const Resolved& resolved)
{
    return resolved.kind == Resolved::none ? failure_value : worksheet_answer(output(resolved));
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

// The worksheet functions by pressure p [MPa] and a second variable y: the region
// decision (also reporting what it saw of the saturation line), the single-phase state in
// a region, y as a property of a state, and the two-phase split at p worked out afresh.
struct SecondVariable {
    int (*region)(double p, double y);
    int (*region_seeing)(double p, double y, SaturationSeen* seen);
    State (*state)(int region, double p, double y);
    const Property* quantity;
    SaturationSplit (*split)(double p);
};

SaturationSplit split_by_enthalpy(double p);
SaturationSplit split_by_entropy(double p);

inline constexpr SecondVariable by_enthalpy{region_ph, region_ph, state_ph, &enthalpy, split_by_enthalpy};
inline constexpr SecondVariable by_entropy{region_ps, region_ps, state_ps, &entropy, split_by_entropy};

// The split at p, built on what the region decision saw of the saturation line.
SaturationSplit split_seen(const SecondVariable& by, double p, const SaturationSeen& seen);

// The input (p, y) resolved; a two-phase point is split by split(seen), for callers that
// have the split at p in hand already.
template <class Split>
[[gnu::always_inline]] inline Resolved resolve(const SecondVariable& by, double p, double y, Split split)
{
    SaturationSeen seen;
    const int region = by.region_seeing(p, y, &seen);
    switch (region) {
    case 0:
        return {};
    case 4: {
        const SaturationSplit s = split(seen);
        return {Resolved::mixture, s.states.liquid, s.states.vapour, vapour_quality(y, s.y1, s.y2)};
    }
    default:
        return single_phase(by.state(region, p, y));
    }
}

[[gnu::always_inline]] inline Resolved resolve(const SecondVariable& by, double p, double y)
{
    return resolve(by, p, y, [&](const SaturationSeen& seen) { return split_seen(by, p, seen); });
}

// t [C] of (p [bar], y): on the saturation line the saturation temperature, without a split.
inline double temperature_of(const SecondVariable& by, double pressure, double y)
{
    const double p = bar_to_mpa(pressure);
    const int region = by.region(p, y);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return worksheet_answer(kelvin_to_celsius(region4_t_p(p)));
    default:
        return worksheet_answer(kelvin_to_celsius(by.state(region, p, y).T));
    }
}

// nu [m2/s] of (p [bar], y): where the vapour quality of y lies in 0 to 1, linear in it
// between the saturated values; elsewhere the kinematic viscosity of the resolved input.
double nu_of(const SecondVariable& by, double pressure, double y);

// The same at p [MPa] within the saturated pressures, with the split at p in hand.
double nu_of_split(const SecondVariable& by, double p, double y, const SaturationSplit& split);

}  // namespace water
