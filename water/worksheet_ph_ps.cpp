// Water worksheet functions by pressure [bar] and specific enthalpy [kJ/kg], and by
// pressure and specific entropy [kJ/(kg C)].
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/saturation.h"
#include "water/state.h"
#include "water/state_ph_ps.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

namespace {

// In the two-phase region every property is the mixture of its saturated values; by
// enthalpy the quality and the saturated states share h' and h''.
double two_phase_ph(const Property& property, double p, double h)
{
    const double h1 = region4_h1_p(p);
    const double h2 = region4_h2_p(p);
    return mix(vapour_quality(h, h1, h2), evaluate(property, region4_state_p(Phase::liquid, p, h1)),
               evaluate(property, region4_state_p(Phase::vapour, p, h2)));
}

double two_phase_ps(const Property& property, double p, double s)
{
    return mix(region4_x_ps(p, s), evaluate(property, region4_state_p(Phase::liquid, p)),
               evaluate(property, region4_state_p(Phase::vapour, p)));
}

double property_ph(const Property& property, double pressure, double h)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ph(p, h);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return two_phase_ph(property, p, h);
    default:
        return evaluate(property, state_ph(region, p, h));
    }
}

double property_ps(const Property& property, double pressure, double s)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ps(p, s);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return two_phase_ps(property, p, s);
    default:
        return evaluate(property, state_ps(region, p, s));
    }
}

// The kinematic viscosity inside the two-phase region, its boundaries included, is linear in
// the quality between the saturated values; a quality outside (or NaN) is not two-phase.
bool two_phase_quality(double x)
{
    return x >= 0 && x <= 1;
}

double two_phase_kinematic_viscosity(double pressure, double x)
{
    const double nu1 = nu1_p(pressure);
    const double nu2 = nu2_p(pressure);
    return (nu2 - nu1) * x + nu1;
}

}  // namespace

double XLL_CALL t_ph(double pressure, double h)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ph(p, h);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return kelvin_to_celsius(region4_t_p(p));
    default:
        return kelvin_to_celsius(state_ph(region, p, h).T);
    }
}

double XLL_CALL v_ph(double pressure, double h)
{
    return property_ph(volume, pressure, h);
}

double XLL_CALL s_ph(double pressure, double h)
{
    return property_ph(entropy, pressure, h);
}

double XLL_CALL cp_ph(double pressure, double h)
{
    return property_ph(isobaric_heat_capacity, pressure, h);
}

double XLL_CALL cv_ph(double pressure, double h)
{
    return property_ph(isochoric_heat_capacity, pressure, h);
}

double XLL_CALL eta_ph(double pressure, double h)
{
    return property_ph(dynamic_viscosity, pressure, h);
}

double XLL_CALL lam_ph(double pressure, double h)
{
    return property_ph(thermal_conductivity, pressure, h);
}

double XLL_CALL x_ph(double pressure, double h)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return failure_value;
    }
    return vapour_quality(h, region4_h1_p(p), region4_h2_p(p));
}

double XLL_CALL rho_ph(double pressure, double h)
{
    return density(v_ph(pressure, h));
}

double XLL_CALL nu_ph(double pressure, double h)
{
    const double x = x_ph(pressure, h);
    if (two_phase_quality(x)) {
        return two_phase_kinematic_viscosity(pressure, x);
    }
    return kinematic_viscosity(eta_ph(pressure, h), v_ph(pressure, h));
}

double XLL_CALL pr_ph(double pressure, double h)
{
    return prandtl_number(cp_ph(pressure, h), eta_ph(pressure, h),
                          lam_ph(pressure, h));
}

double XLL_CALL t_ps(double pressure, double s)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ps(p, s);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return kelvin_to_celsius(region4_t_p(p));
    default:
        return kelvin_to_celsius(state_ps(region, p, s).T);
    }
}

// In the two-phase region the enthalpy mixes the saturated enthalpies h' and h'' themselves.
double XLL_CALL h_ps(double pressure, double s)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ps(p, s);
    switch (region) {
    case 0:
        return failure_value;
    case 4:
        return mix(region4_x_ps(p, s), region4_h1_p(p), region4_h2_p(p));
    default:
        return evaluate(enthalpy, state_ps(region, p, s));
    }
}

double XLL_CALL v_ps(double pressure, double s)
{
    return property_ps(volume, pressure, s);
}

double XLL_CALL cp_ps(double pressure, double s)
{
    return property_ps(isobaric_heat_capacity, pressure, s);
}

double XLL_CALL cv_ps(double pressure, double s)
{
    return property_ps(isochoric_heat_capacity, pressure, s);
}

double XLL_CALL eta_ps(double pressure, double s)
{
    return property_ps(dynamic_viscosity, pressure, s);
}

double XLL_CALL lam_ps(double pressure, double s)
{
    return property_ps(thermal_conductivity, pressure, s);
}

double XLL_CALL x_ps(double pressure, double s)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return failure_value;
    }
    return region4_x_ps(p, s);
}

double XLL_CALL rho_ps(double pressure, double s)
{
    return density(v_ps(pressure, s));
}

double XLL_CALL nu_ps(double pressure, double s)
{
    const double x = x_ps(pressure, s);
    if (two_phase_quality(x)) {
        return two_phase_kinematic_viscosity(pressure, x);
    }
    return kinematic_viscosity(eta_ps(pressure, s), v_ps(pressure, s));
}

double XLL_CALL pr_ps(double pressure, double s)
{
    return prandtl_number(cp_ps(pressure, s), eta_ps(pressure, s),
                          lam_ps(pressure, s));
}

}  // namespace water
