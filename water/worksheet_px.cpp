// Water worksheet functions by pressure [bar] and vapour quality [-]: the state of enthalpy
// h_px at that pressure, whatever region that enthalpy lies in.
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

// An output at the enthalpy h_px, a two-phase point split by the saturated enthalpies h_px
// was made from.
template <Output output>
double by_px(double pressure, double x)
{
    return at_saturated_pressure(pressure, [x](double p) {
        const SaturatedEnthalpies saturated = region4_h_p(p);
        const auto split = [&](const SaturationSeen&) { return enthalpy_split(p, saturated); };
        return answer(output, resolve(by_enthalpy, p, enthalpy_px(saturated, x), split));
    });
}

}  // namespace

double h_px(double pressure, double vapour_quality)
{
    return at_saturated_pressure(pressure,
                                 [vapour_quality](double p) { return enthalpy_px(region4_h_p(p), vapour_quality); });
}

double t_px(double pressure, double vapour_quality) { return t_ph(pressure, h_px(pressure, vapour_quality)); }
double rho_px(double pressure, double vapour_quality) { return by_px<rho_of>(pressure, vapour_quality); }
double v_px(double pressure, double vapour_quality) { return by_px<v_of>(pressure, vapour_quality); }
double cp_px(double pressure, double vapour_quality) { return by_px<cp_of>(pressure, vapour_quality); }
double cv_px(double pressure, double vapour_quality) { return by_px<cv_of>(pressure, vapour_quality); }
double eta_px(double pressure, double vapour_quality) { return by_px<eta_of>(pressure, vapour_quality); }

// By quality the kinematic viscosity follows nu_ph: inside 0 to 1 linear in the quality
// between the saturated values.
double nu_px(double pressure, double vapour_quality)
{
    return at_saturated_pressure(pressure, [vapour_quality](double p) {
        const SaturatedEnthalpies saturated = region4_h_p(p);
        const double h = enthalpy_px(saturated, vapour_quality);
        return nu_of_split(by_enthalpy, p, h, enthalpy_split(p, saturated));
    });
}

double lam_px(double pressure, double vapour_quality) { return by_px<lam_of>(pressure, vapour_quality); }
double pr_px(double pressure, double vapour_quality) { return by_px<pr_of>(pressure, vapour_quality); }
double s_px(double pressure, double vapour_quality) { return by_px<s_of>(pressure, vapour_quality); }

}  // namespace water
