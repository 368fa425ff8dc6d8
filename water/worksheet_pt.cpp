// Water worksheet functions by pressure [bar] and temperature [C].
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/region3_pt.h"
#include "water/resolved.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

namespace {

// The single-phase state at (p [MPa], T [K]); none on the saturation line and outside.
[[gnu::always_inline]] inline Resolved resolve_pt(double p, double T, int region)
{
    switch (region) {
    case 1:
    case 2:
    case 5:
        return single_phase({region, p, T, 0.0});
    case 3:
        return single_phase(region3_state_pt(p, T));
    default:
        return {};
    }
}

template <Output output>
double by_pt(double pressure, double temperature)
{
    const double p = bar_to_mpa(pressure);
    const double T = celsius_to_kelvin(temperature);
    return answer(output, resolve_pt(p, T, region_pt(p, T)));
}

}  // namespace

// In region 3 the enthalpy is the bisection result itself, not the basic equation at the
// density found from it; the volume is not needed for it.
double h_pt(double pressure, double temperature)
{
    const double p = bar_to_mpa(pressure);
    const double T = celsius_to_kelvin(temperature);
    const int region = region_pt(p, T);
    if (region == 3) {
        return worksheet_answer(region3_h_pt(p, T));
    }
    const Resolved resolved = resolve_pt(p, T, region);
    return resolved.kind == Resolved::none ? failure_value : worksheet_answer(evaluate(enthalpy, resolved.state));
}

double v_pt(double pressure, double temperature) { return by_pt<v_of>(pressure, temperature); }
double s_pt(double pressure, double temperature) { return by_pt<s_of>(pressure, temperature); }
double cp_pt(double pressure, double temperature) { return by_pt<cp_of>(pressure, temperature); }
double cv_pt(double pressure, double temperature) { return by_pt<cv_of>(pressure, temperature); }
double eta_pt(double pressure, double temperature) { return by_pt<eta_of>(pressure, temperature); }
double lam_pt(double pressure, double temperature) { return by_pt<lam_of>(pressure, temperature); }
double rho_pt(double pressure, double temperature) { return by_pt<rho_of>(pressure, temperature); }
double nu_pt(double pressure, double temperature) { return by_pt<nu_of>(pressure, temperature); }
double pr_pt(double pressure, double temperature) { return by_pt<pr_of>(pressure, temperature); }

}  // namespace water
