// The outputs of a resolved input, and the resolution of inputs by pressure and enthalpy or
// entropy.
#include "water/resolved.h"

#include "water/state_ph_ps.h"
#include "water/worksheet_common.h"

namespace water {
namespace {

// The quantity q of the single-phase state, or the two-phase rule over the saturated
// states.
template <class Quantity>
double mixed(Quantity q, const Resolved& resolved)
{
    if (resolved.kind == Resolved::mixture) {
        return mix(resolved.x, q(resolved.state), q(resolved.vapour));
    }
    return q(resolved.state);
}

template <const Property& property>
double property_of(const State& state)
{
    return evaluate(property, state);
}

// The resolved input with the volume of each of its states at hand.
Resolved with_volumes(Resolved resolved)
{
    resolved.state = with_volume(resolved.state);
    if (resolved.kind == Resolved::mixture) {
        resolved.vapour = with_volume(resolved.vapour);
    }
    return resolved;
}

// The two-phase rule needs the quality inside 0 to 1, its ends included; a quality outside
// (or NaN) is not two-phase.
bool two_phase_quality(double x)
{
    return x >= 0 && x <= 1;
}

SaturationSplit split_by_enthalpy(double p)
{
    return enthalpy_split(p, region4_h_p(p));
}

SaturationSplit split_by_entropy(double p)
{
    return entropy_split(region4_states_p(p));
}

}  // namespace

double specific_volume_of(const Resolved& resolved)
{
    return mixed(specific_volume, with_volumes(resolved));
}

double density_of(const Resolved& resolved)
{
    return density(specific_volume_of(resolved));
}

double entropy_of(const Resolved& resolved)
{
    return mixed(property_of<entropy>, resolved);
}

double isobaric_heat_capacity_of(const Resolved& resolved)
{
    return mixed(property_of<isobaric_heat_capacity>, resolved);
}

double isochoric_heat_capacity_of(const Resolved& resolved)
{
    return mixed(property_of<isochoric_heat_capacity>, resolved);
}

double dynamic_viscosity_of(const Resolved& resolved)
{
    return mixed(dynamic_viscosity, with_volumes(resolved));
}

double thermal_conductivity_of(const Resolved& resolved)
{
    return mixed(thermal_conductivity, with_volumes(resolved));
}

double kinematic_viscosity_of(const Resolved& resolved)
{
    const Resolved with_v = with_volumes(resolved);
    return kinematic_viscosity(mixed(dynamic_viscosity, with_v), mixed(specific_volume, with_v));
}

double prandtl_number_of(const Resolved& resolved)
{
    const Resolved with_v = with_volumes(resolved);
    return prandtl_number(mixed(property_of<isobaric_heat_capacity>, resolved),
                          mixed(dynamic_viscosity, with_v), mixed(thermal_conductivity, with_v));
}

SaturationSplit enthalpy_split(double p, SaturatedEnthalpies h)
{
    return {region4_states_p(p, h), h.liquid, h.vapour};
}

SaturationSplit entropy_split(const SaturatedStates& states)
{
    return {states, evaluate(entropy, states.liquid), evaluate(entropy, states.vapour)};
}

const SecondVariable by_enthalpy{region_ph, state_ph, split_by_enthalpy};
const SecondVariable by_entropy{region_ps, state_ps, split_by_entropy};

Resolved resolve(const SecondVariable& by, double p, double y, const SaturationSplit* known)
{
    const int region = by.region(p, y);
    switch (region) {
    case 0:
        return {};
    case 4: {
        const SaturationSplit split = known ? *known : by.split(p);
        return {Resolved::mixture, split.states.liquid, split.states.vapour, vapour_quality(y, split.y1, split.y2)};
    }
    default:
        return single_phase(by.state(region, p, y));
    }
}

double temperature_of(const SecondVariable& by, double pressure, double y)
{
    const double p = bar_to_mpa(pressure);
    const int region = by.region(p, y);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return kelvin_to_celsius(region4_t_p(p));
    default:
        return kelvin_to_celsius(by.state(region, p, y).T);
    }
}

double kinematic_viscosity_of(const SecondVariable& by, double pressure, double y)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return answer(kinematic_viscosity_of, resolve(by, p, y));
    }
    return kinematic_viscosity_split(by, p, y, by.split(p));
}

double kinematic_viscosity_split(const SecondVariable& by, double p, double y, const SaturationSplit& split)
{
    const double x = vapour_quality(y, split.y1, split.y2);
    if (two_phase_quality(x)) {
        const double nu1 = kinematic_viscosity_of(single_phase(split.states.liquid));
        const double nu2 = kinematic_viscosity_of(single_phase(split.states.vapour));
        return (nu2 - nu1) * x + nu1;
    }
    return answer(kinematic_viscosity_of, resolve(by, p, y, &split));
}

}  // namespace water
