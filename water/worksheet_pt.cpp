// Water worksheet functions by pressure [bar] and temperature [C].
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3_pt.h"
#include "water/state.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

namespace {

// Property of the single-phase state at (p [MPa], T [K]) in the given region; none on the
// saturation line (4) and outside (0).
double single_phase_pt(const Property& property, int region, double p, double T)
{
    switch (region) {
    case 1:
    case 2:
    case 5:
        return evaluate(property, {region, p, T, 0.0});
    case 3:
        return evaluate(property, region3_state_pt(p, T));
    default:
        return failure_value;
    }
}

double property_pt(const Property& property, double pressure, double temperature)
{
    const double p = bar_to_mpa(pressure);
    const double T = celsius_to_kelvin(temperature);
    return single_phase_pt(property, region_pt(p, T), p, T);
}

}  // namespace

// In region 3 the enthalpy is the bisection result itself, not the basic equation at the
// density found from it.
double XLL_CALL h_pt(double pressure, double temperature)
{
    const double p = bar_to_mpa(pressure);
    const double T = celsius_to_kelvin(temperature);
    const int region = region_pt(p, T);
    if (region == 3) {
        return region3_h_pt(p, T);
    }
    return single_phase_pt(enthalpy, region, p, T);
}

double XLL_CALL v_pt(double pressure, double temperature)
{
    return property_pt(volume, pressure, temperature);
}

double XLL_CALL s_pt(double pressure, double temperature)
{
    return property_pt(entropy, pressure, temperature);
}

double XLL_CALL cp_pt(double pressure, double temperature)
{
    return property_pt(isobaric_heat_capacity, pressure, temperature);
}

double XLL_CALL cv_pt(double pressure, double temperature)
{
    return property_pt(isochoric_heat_capacity, pressure, temperature);
}

double XLL_CALL eta_pt(double pressure, double temperature)
{
    return property_pt(dynamic_viscosity, pressure, temperature);
}

double XLL_CALL lam_pt(double pressure, double temperature)
{
    return property_pt(thermal_conductivity, pressure, temperature);
}

double XLL_CALL rho_pt(double pressure, double temperature)
{
    return density(v_pt(pressure, temperature));
}

double XLL_CALL nu_pt(double pressure, double temperature)
{
    return kinematic_viscosity(eta_pt(pressure, temperature), v_pt(pressure, temperature));
}

double XLL_CALL pr_pt(double pressure, double temperature)
{
    return prandtl_number(cp_pt(pressure, temperature), eta_pt(pressure, temperature),
                          lam_pt(pressure, temperature));
}

}  // namespace water
