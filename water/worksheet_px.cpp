// Water worksheet functions by pressure [bar] and vapour quality [-]: the state of enthalpy
// h_px at that pressure, whatever region that enthalpy lies in.
#include "water/constants.h"
#include "water/saturation.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

// No range applies to the quality: outside 0 to 1 the enthalpy extrapolates linearly.
double XLL_CALL h_px(double pressure, double vapour_quality)
{
    const double p = bar_to_mpa(pressure);
    if (!saturated_pressure_in_range(p)) {
        return failure_value;
    }
    const double h1 = region4_h1_p(p);
    const double h2 = region4_h2_p(p);
    return (h2 - h1) * vapour_quality + h1;
}

double XLL_CALL t_px(double pressure, double vapour_quality)
{
    return t_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL rho_px(double pressure, double vapour_quality)
{
    return rho_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL v_px(double pressure, double vapour_quality)
{
    return v_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL cp_px(double pressure, double vapour_quality)
{
    return cp_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL cv_px(double pressure, double vapour_quality)
{
    return cv_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL eta_px(double pressure, double vapour_quality)
{
    return eta_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL nu_px(double pressure, double vapour_quality)
{
    return nu_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL lam_px(double pressure, double vapour_quality)
{
    return lam_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL pr_px(double pressure, double vapour_quality)
{
    return pr_ph(pressure, h_px(pressure, vapour_quality));
}

double XLL_CALL s_px(double pressure, double vapour_quality)
{
    return s_ph(pressure, h_px(pressure, vapour_quality));
}

}  // namespace water
