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

template <Output output>
double property_ph(double pressure, double h)
{
    return answer(output, resolve(by_enthalpy, bar_to_mpa(pressure), h));
}

template <Output output>
double property_ps(double pressure, double s)
{
    return answer(output, resolve(by_entropy, bar_to_mpa(pressure), s));
}

}  // namespace

double XLL_CALL t_ph(double pressure, double h)
{
    return temperature_of(by_enthalpy, pressure, h);
}

double XLL_CALL v_ph(double pressure, double h)
{
    return property_ph<specific_volume_of>(pressure, h);
}

double XLL_CALL s_ph(double pressure, double h)
{
    return property_ph<entropy_of>(pressure, h);
}

double XLL_CALL cp_ph(double pressure, double h)
{
    return property_ph<isobaric_heat_capacity_of>(pressure, h);
}

double XLL_CALL cv_ph(double pressure, double h)
{
    return property_ph<isochoric_heat_capacity_of>(pressure, h);
}

double XLL_CALL eta_ph(double pressure, double h)
{
    return property_ph<dynamic_viscosity_of>(pressure, h);
}

double XLL_CALL lam_ph(double pressure, double h)
{
    return property_ph<thermal_conductivity_of>(pressure, h);
}

double XLL_CALL x_ph(double pressure, double h)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return failure_value;
    }
    const SaturatedEnthalpies saturated = region4_h_p(p);
    return vapour_quality(h, saturated.liquid, saturated.vapour);
}

double XLL_CALL rho_ph(double pressure, double h)
{
    return property_ph<density_of>(pressure, h);
}

double XLL_CALL nu_ph(double pressure, double h)
{
    return kinematic_viscosity_of(by_enthalpy, pressure, h);
}

double XLL_CALL pr_ph(double pressure, double h)
{
    return property_ph<prandtl_number_of>(pressure, h);
}

double XLL_CALL t_ps(double pressure, double s)
{
    return temperature_of(by_entropy, pressure, s);
}

// In the two-phase region the enthalpy mixes the saturated enthalpies h' and h'' themselves.
double XLL_CALL h_ps(double pressure, double s)
{
    const double p = bar_to_mpa(pressure);
    const int region = region_ps(p, s);
    switch (region) {
    case 0:
        return failure_value;
    case 4: {
        const SaturatedEnthalpies h = region4_h_p(p);
        const SaturationSplit split = entropy_split(region4_states_p(p, h));
        return mix(vapour_quality(s, split.y1, split.y2), h.liquid, h.vapour);
    }
    default:
        return evaluate(enthalpy, state_ps(region, p, s));
    }
}

double XLL_CALL v_ps(double pressure, double s)
{
    return property_ps<specific_volume_of>(pressure, s);
}

double XLL_CALL cp_ps(double pressure, double s)
{
    return property_ps<isobaric_heat_capacity_of>(pressure, s);
}

double XLL_CALL cv_ps(double pressure, double s)
{
    return property_ps<isochoric_heat_capacity_of>(pressure, s);
}

double XLL_CALL eta_ps(double pressure, double s)
{
    return property_ps<dynamic_viscosity_of>(pressure, s);
}

double XLL_CALL lam_ps(double pressure, double s)
{
    return property_ps<thermal_conductivity_of>(pressure, s);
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
    return property_ps<density_of>(pressure, s);
}

double XLL_CALL nu_ps(double pressure, double s)
{
    return kinematic_viscosity_of(by_entropy, pressure, s);
}

double XLL_CALL pr_ps(double pressure, double s)
{
    return property_ps<prandtl_number_of>(pressure, s);
}

}  // namespace water
