// Water worksheet functions by pressure [bar] and specific enthalpy [kJ/kg], and by
// pressure and specific entropy [kJ/(kg C)].
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/resolved.h"
#include "water/saturation.h"
#include "water/state_ph_ps.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

namespace {

// The output is a template argument, so each instance computes one property. The pressure is
// converted here because resolve works in MPa, while h passes through in kJ/kg.
template <Output output>
double by_ph(double pressure, double h)
{
    return answer(output, resolve(by_enthalpy, bar_to_mpa(pressure), h));
}

// The entropy counterpart of by_ph: by_entropy tells resolve how to read the second argument, and
// the rest of the path is the same.
template <Output output>
double by_ps(double pressure, double s)
{
    return answer(output, resolve(by_entropy, bar_to_mpa(pressure), s));
}

// The vapour quality of h at p [MPa] between h' and h''.
double quality_ph(double p, double h)
{
    // One call supplies both enthalpies, so numerator and denominator of the quality use the same
    // pair.
    const SaturatedEnthalpies saturated = region4_h_p(p);
    return vapour_quality(h, saturated.liquid, saturated.vapour);
}

}  // namespace

// temperature_of takes the pressure still in bar, unlike resolve; converting it here as well would
// scale it twice.
double t_ph(double pressure, double h) { return temperature_of(by_enthalpy, pressure, h); }
double v_ph(double pressure, double h) { return by_ph<v_of>(pressure, h); }
double s_ph(double pressure, double h) { return by_ph<s_of>(pressure, h); }
double cp_ph(double pressure, double h) { return by_ph<cp_of>(pressure, h); }
double cv_ph(double pressure, double h) { return by_ph<cv_of>(pressure, h); }
double eta_ph(double pressure, double h) { return by_ph<eta_of>(pressure, h); }
double lam_ph(double pressure, double h) { return by_ph<lam_of>(pressure, h); }
// An enthalpy outside h' to h'' gives a quality below 0 or above 1: with h' = 400 and h'' = 2400,
// h = 2600 gives 1.1. The pressure must lie on the saturation line, even for a single-phase h.
double x_ph(double pressure, double h) { return at_saturated_pressure<quality_ph>(pressure, h); }
double rho_ph(double pressure, double h) { return by_ph<rho_of>(pressure, h); }
double nu_ph(double pressure, double h) { return nu_of(by_enthalpy, pressure, h); }
double pr_ph(double pressure, double h) { return by_ph<pr_of>(pressure, h); }

double t_ps(double pressure, double s) { return temperature_of(by_entropy, pressure, s); }

// In the two-phase region the enthalpy mixes the saturated enthalpies h' and h'' themselves.
double h_ps(double pressure, double s)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ps(p, s);
    switch (region) {
    case 0:
        return failure_value;
    case 4: {
        // The same h goes into the saturated states and into the mixing below, so both rest on one
        // pair of enthalpies.
        const SaturatedEnthalpies h = region4_h_p(p);
        const SaturationSplit split = entropy_split(region4_states_p(p, h));
        // The quality comes from entropy and is then applied to enthalpy: s' = 1, s'' = 7 and s =
        // 4 give 0.5, halfway between h' and h''.
        return worksheet_answer(mix(vapour_quality(s, split.y1, split.y2), h.liquid, h.vapour));
    }
    default:
        return worksheet_answer(evaluate(enthalpy, state_ps(region, p, s)));
    }
}

double v_ps(double pressure, double s) { return by_ps<v_of>(pressure, s); }
double cp_ps(double pressure, double s) { return by_ps<cp_of>(pressure, s); }
double cv_ps(double pressure, double s) { return by_ps<cv_of>(pressure, s); }
double eta_ps(double pressure, double s) { return by_ps<eta_of>(pressure, s); }
double lam_ps(double pressure, double s) { return by_ps<lam_of>(pressure, s); }
double x_ps(double pressure, double s) { return at_saturated_pressure<region4_x_ps>(pressure, s); }
double rho_ps(double pressure, double s) { return by_ps<rho_of>(pressure, s); }
double nu_ps(double pressure, double s) { return nu_of(by_entropy, pressure, s); }
double pr_ps(double pressure, double s) { return by_ps<pr_of>(pressure, s); }

}  // namespace water
