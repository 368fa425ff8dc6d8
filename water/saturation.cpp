// The saturation line beyond pressure and temperature: saturated enthalpies (by bisection on
// the region-3 boundary equation p3sat(h) from 16.529 MPa upwards), the vapour quality by
// entropy and the saturated states of the liquid and the vapour.
#include "water/saturation.h"

#include <cmath>

#include "water/basic_equations.h"
#include "water/bisection.h"
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3.h"

namespace water {
namespace {

// Enthalpy at the critical point [kJ/kg]: the basic equation of region 3 at the critical
// density and the saturation temperature of the critical pressure.
double critical_enthalpy()
{
    return region3_h_rhot(critical_density, region4_t_p(critical_pressure));
}

// h' and h'' [kJ/kg] at p from 16.529 MPa on: the roots of p3sat(h) = p on either side of
// the critical enthalpy hc, where p3sat rises with h on the liquid side and falls on the
// vapour side. A pressure that p3sat does not reach runs to the nearer end.
double region3_h1_p(double p, double hc)
{
    const double lo = region1_h_pt(region3_saturation_pressure, region3_saturation_temperature);
    return bisect(p3sat_h, p, lo, hc);
}

double region3_h2_p(double p, double hc)
{
    // B23 temperature at 16.529 MPa, the quotient (16.529 - n5) / n3 taken as a constant.
    const double t23 = 572.54459862746 + std::pow(2560.745505048688, 0.5);
    const double hi = region2_h_pt(region3_saturation_pressure, t23);
    return bisect(p3sat_h, p, hc, hi, false);
}

// The region-1 (liquid) or region-2 (vapour) state at (p, T), or, in region 3, the state at
// T with the volume of the backward equation at the phase's saturated enthalpy h.
State saturated_state(Phase phase, double p, double T, bool in_region3, double h)
{
    if (in_region3) {
        return {3, p, T, region3_v_ph(p, h)};
    }
    return {phase == Phase::liquid ? 1 : 2, p, T, 0.0};
}

}  // namespace

double region4_h_p(Phase phase, double p)
{
    return phase == Phase::liquid ? region4_h1_p(p) : region4_h2_p(p);
}

// Below 16.529 MPa the saturated liquid is the region-1 state at the saturation temperature.
// The test is written so that a NaN pressure takes this branch and yields a NaN.
double region4_h1_p(double p)
{
    if (!(p >= region3_saturation_pressure)) {
        return region1_h_pt(p, region4_t_p(p));
    }
    return region3_h1_p(p, critical_enthalpy());
}

double region4_h2_p(double p)
{
    if (!(p >= region3_saturation_pressure)) {
        return region2_h_pt(p, region4_t_p(p));
    }
    return region3_h2_p(p, critical_enthalpy());
}

SaturatedEnthalpies region4_h_p(double p)
{
    if (!(p >= region3_saturation_pressure)) {
        const double Ts = region4_t_p(p);
        return {region1_h_pt(p, Ts), region2_h_pt(p, Ts)};
    }
    const double hc = critical_enthalpy();
    return {region3_h1_p(p, hc), region3_h2_p(p, hc)};
}

double region4_x_ps(double p, double s)
{
    const SaturatedStates saturated = region4_states_p(p);
    const double s1 = evaluate(entropy, saturated.liquid);
    const double s2 = evaluate(entropy, saturated.vapour);
    return (s - s1) / (s2 - s1);
}

State region4_state_p(Phase phase, double p)
{
    const bool in_region3 = p >= region3_saturation_pressure;
    const double h = in_region3 ? region4_h_p(phase, p) : 0.0;
    return saturated_state(phase, p, region4_t_p(p), in_region3, h);
}

SaturatedStates region4_states_p(double p)
{
    const bool in_region3 = p >= region3_saturation_pressure;
    return region4_states_p(p, in_region3 ? region4_h_p(p) : SaturatedEnthalpies{0.0, 0.0});
}

// The saturation temperature is computed once for both states.
SaturatedStates region4_states_p(double p, SaturatedEnthalpies h)
{
    const double Ts = region4_t_p(p);
    if (!(p >= region3_saturation_pressure)) {
        return region4_states_below(p, Ts);
    }
    return {saturated_state(Phase::liquid, p, Ts, true, h.liquid),
            saturated_state(Phase::vapour, p, Ts, true, h.vapour)};
}

SaturatedStates region4_states_below(double p, double Ts)
{
    return {saturated_state(Phase::liquid, p, Ts, false, 0.0), saturated_state(Phase::vapour, p, Ts, false, 0.0)};
}

State region4_state_t(Phase phase, double T)
{
    const double ps = region4_p_t(T);
    const bool in_region3 = T > region3_saturation_temperature;
    const double h = in_region3 ? region4_h_p(phase, ps) : 0.0;
    return saturated_state(phase, ps, T, in_region3, h);
}

}  // namespace water
