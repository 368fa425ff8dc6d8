// Inputs by pressure and enthalpy or entropy resolved: the region, the single-phase state
// or the two-phase split.
#include "water/resolved.h"

#include <cmath>

#include "water/worksheet_common.h"

namespace water {
namespace {

// The two-phase rule needs the quality inside 0 to 1, its ends included; a quality outside
// (or NaN) is not two-phase.
bool two_phase_quality(double x)
{
    return x >= 0 && x <= 1;
}

}  // namespace

SaturationSplit enthalpy_split(double p, SaturatedEnthalpies h)
{
    return {region4_states_p(p, h), h.liquid, h.vapour};
}

SaturationSplit split_by_enthalpy(double p)
{
    return enthalpy_split(p, region4_h_p(p));
}

SaturationSplit entropy_split(const SaturatedStates& states)
{
    return {states, evaluate(entropy, states.liquid), evaluate(entropy, states.vapour)};
}

SaturationSplit split_by_entropy(double p)
{
    return entropy_split(region4_states_p(p));
}

// Below 16.529 MPa the decision has seen the saturation temperature and y'' and, mostly,
// y'; the states there are those of regions 1 and 2 at the saturation temperature.
SaturationSplit split_seen(const SecondVariable& by, double p, const SaturationSeen& seen)
{
    if (std::isnan(seen.Ts)) {
        return by.split(p);
    }
    const SaturatedStates states = region4_states_below(p, seen.Ts);
    const double y1 = std::isnan(seen.y1) ? evaluate(*by.quantity, states.liquid) : seen.y1;
    return {states, y1, seen.y2};
}

double nu_of(const SecondVariable& by, double pressure, double y)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return answer(nu_of, resolve(by, p, y));
    }
    return worksheet_answer(nu_of_split(by, p, y, by.split(p)));
}

double nu_of_split(const SecondVariable& by, double p, double y, const SaturationSplit& split)
{
    const double x = vapour_quality(y, split.y1, split.y2);
    if (two_phase_quality(x)) {
        const double nu1 = nu_of(single_phase(split.states.liquid));
        const double nu2 = nu_of(single_phase(split.states.vapour));
        return (nu2 - nu1) * x + nu1;
    }
    return answer(nu_of, resolve(by, p, y, [&](const SaturationSeen&) { return split; }));
}

}  // namespace water
