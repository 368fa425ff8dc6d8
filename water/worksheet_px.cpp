// Water worksheet functions by pressure [bar] and vapour quality [-]: the state of enthalpy
// h_px at that pressure, whatever region that enthalpy lies in.
#include <optional>

#include "water/constants.h"
#include "water/resolved.h"
#include "water/saturation.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

namespace {

// The enthalpy of quality x between h' and h''. No range applies to the quality: outside
// 0 to 1 the enthalpy extrapolates linearly.
double enthalpy_px(const SaturatedEnthalpies& saturated, double x)
{
    return (saturated.vapour - saturated.liquid) * x + saturated.liquid;
}

// The point of quality x at p [bar]: p [MPa], its enthalpy h_px and the saturated
// enthalpies h_px was made from; none outside the saturated pressures.
struct Point {
    double p, h;
    SaturatedEnthalpies saturated;
};

std::optional<Point> point_px(double pressure, double x)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return std::nullopt;
    }
    const SaturatedEnthalpies saturated = region4_h_p(p);
    return Point{p, enthalpy_px(saturated, x), saturated};
}

template <Output output>
double property_px(double pressure, double x)
{
    const std::optional<Point> at = point_px(pressure, x);
    if (!at) {
        return failure_value;
    }
    return answer(output, resolve(by_enthalpy, at->p, at->h, [&](const SaturationSeen&) { return enthalpy_split(at->p, at->saturated); }));
}

}  // namespace

double XLL_CALL h_px(double pressure, double vapour_quality)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return failure_value;
    }
    return enthalpy_px(region4_h_p(p), vapour_quality);
}

double XLL_CALL t_px(double pressure, double vapour_quality)
{
    return t_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL rho_px(double pressure, double vapour_quality)
{
    return property_px<density_of>(pressure, vapour_quality);
}

double XLL_CALL v_px(double pressure, double vapour_quality)
{
    return property_px<specific_volume_of>(pressure, vapour_quality);
}

double XLL_CALL cp_px(double pressure, double vapour_quality)
{
    return property_px<isobaric_heat_capacity_of>(pressure, vapour_quality);
}

double XLL_CALL cv_px(double pressure, double vapour_quality)
{
    return property_px<isochoric_heat_capacity_of>(pressure, vapour_quality);
}

double XLL_CALL eta_px(double pressure, double vapour_quality)
{
    return property_px<dynamic_viscosity_of>(pressure, vapour_quality);
}

// By quality the kinematic viscosity follows nu_ph: inside 0 to 1 linear in the quality
// between the saturated values.
double XLL_CALL nu_px(double pressure, double vapour_quality)
{
    const std::optional<Point> at = point_px(pressure, vapour_quality);
    return at ? kinematic_viscosity_split(by_enthalpy, at->p, at->h, enthalpy_split(at->p, at->saturated)) : failure_value;
}

double XLL_CALL lam_px(double pressure, double vapour_quality)
{
    return property_px<thermal_conductivity_of>(pressure, vapour_quality);
}

double XLL_CALL pr_px(double pressure, double vapour_quality)
{
    return property_px<prandtl_number_of>(pressure, vapour_quality);
}

double XLL_CALL s_px(double pressure, double vapour_quality)
{
    return property_px<entropy_of>(pressure, vapour_quality);
}

}  // namespace water
