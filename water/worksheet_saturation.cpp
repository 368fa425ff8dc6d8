// Water worksheet functions on the saturation line, by pressure [bar] and by temperature
// [C]: saturation pressure and temperature, the saturated liquid (1) and vapour (2), and
// the surface tension.
#include "water/boundaries.h"
#include "water/constants.h"
#include "water/resolved.h"
#include "water/saturation.h"
#include "water/transport.h"
#include "water/worksheet_common.h"
#include "water/worksheet_functions.h"

namespace water {

namespace {

// The range test and the check for an infinite result sit in at_saturated_pressure, so the output
// is applied straight to the state of the chosen phase. For 10 bar the lambda receives p = 1 MPa;
// at the critical pressure it is not called and the failure value is returned.
template <Output output>
double saturated_p(Phase phase, double pressure)
{
    return at_saturated_pressure(pressure,
                                 [phase](double p) { return output(single_phase(region4_state_p(phase, p))); });
}

// The state is built from T itself, without a detour through psat_t, so the properties taken from
// here do not depend on the rounding of a bar conversion.
template <Output output>
double saturated_t(Phase phase, double temperature)
{
    return at_saturated_temperature(temperature,
                                    [phase](double T) { return output(single_phase(region4_state_t(phase, T))); });
}

// Enthalpy has its own path: region4_h_p gives it directly for the phase, with no state to build
// and no output to evaluate.
double saturated_enthalpy_p(Phase phase, double pressure)
{
    return at_saturated_pressure(pressure, [phase](double p) { return region4_h_p(phase, p); });
}

// By temperature the enthalpies are those of the saturation pressure, whose saturation
// temperature is computed again from it.
double saturated_enthalpy_t(Phase phase, double temperature)
{
    // The range is tested on T before region4_p_t runs; the pressure derived from it stays in MPa
    // and is not tested again.
    return at_saturated_temperature(temperature, [phase](double T) { return region4_h_p(phase, region4_p_t(T)); });
}

}  // namespace

// The saturation temperature and pressure accept the critical point itself.
double tsat_p(double pressure)
{
    const double p = bar_to_mpa(pressure);
    // The upper bound is inclusive here, so the shared range test, which excludes the critical
    // pressure, cannot be used. The condition is a negated conjunction because a NaN fails both
    // comparisons and so takes the failure branch; rewriting it as p < lowest or p > critical
    // would let a NaN through.
    if (!(p >= lowest_pressure && p <= critical_pressure)) {
        return failure_value;
    }
    return worksheet_answer(kelvin_to_celsius(region4_t_p(p)));
}

double psat_t(double temperature)
{
    const double T = celsius_to_kelvin(temperature);
    // Inclusive at both ends and negated for NaN, as in tsat_p. At 0 C, T is exactly 273.15 K, the
    // lower end of the range.
    if (!(T >= lowest_temperature && T <= critical_temperature)) {
        return failure_value;
    }
    // region4_p_t answers in MPa, so 0.1 MPa leaves here as 1 bar. nu1_t and nu2_t rely on that
    // unit, since they pass the result on as a worksheet pressure.
    return worksheet_answer(mpa_to_bar(region4_p_t(T)));
}

double h1_p(double pressure) { return saturated_enthalpy_p(Phase::liquid, pressure); }
double h2_p(double pressure) { return saturated_enthalpy_p(Phase::vapour, pressure); }
double v1_p(double pressure) { return saturated_p<v_of>(Phase::liquid, pressure); }
double v2_p(double pressure) { return saturated_p<v_of>(Phase::vapour, pressure); }
double s1_p(double pressure) { return saturated_p<s_of>(Phase::liquid, pressure); }
double s2_p(double pressure) { return saturated_p<s_of>(Phase::vapour, pressure); }
double cp1_p(double pressure) { return saturated_p<cp_of>(Phase::liquid, pressure); }
double cp2_p(double pressure) { return saturated_p<cp_of>(Phase::vapour, pressure); }
double cv1_p(double pressure) { return saturated_p<cv_of>(Phase::liquid, pressure); }
double cv2_p(double pressure) { return saturated_p<cv_of>(Phase::vapour, pressure); }
double eta1_p(double pressure) { return saturated_p<eta_of>(Phase::liquid, pressure); }
double eta2_p(double pressure) { return saturated_p<eta_of>(Phase::vapour, pressure); }
double lam1_p(double pressure) { return saturated_p<lam_of>(Phase::liquid, pressure); }
double lam2_p(double pressure) { return saturated_p<lam_of>(Phase::vapour, pressure); }
double rho1_p(double pressure) { return saturated_p<rho_of>(Phase::liquid, pressure); }
double rho2_p(double pressure) { return saturated_p<rho_of>(Phase::vapour, pressure); }
// nu_of serves here as a plain output on one saturated state; nu_ph and nu_ps call it with an
// input kind and a pressure instead.
double nu1_p(double pressure) { return saturated_p<nu_of>(Phase::liquid, pressure); }
double nu2_p(double pressure) { return saturated_p<nu_of>(Phase::vapour, pressure); }
double pr1_p(double pressure) { return saturated_p<pr_of>(Phase::liquid, pressure); }
double pr2_p(double pressure) { return saturated_p<pr_of>(Phase::vapour, pressure); }
double h1_t(double temperature) { return saturated_enthalpy_t(Phase::liquid, temperature); }
double h2_t(double temperature) { return saturated_enthalpy_t(Phase::vapour, temperature); }
double v1_t(double temperature) { return saturated_t<v_of>(Phase::liquid, temperature); }
double v2_t(double temperature) { return saturated_t<v_of>(Phase::vapour, temperature); }
double s1_t(double temperature) { return saturated_t<s_of>(Phase::liquid, temperature); }
double s2_t(double temperature) { return saturated_t<s_of>(Phase::vapour, temperature); }
double cp1_t(double temperature) { return saturated_t<cp_of>(Phase::liquid, temperature); }
double cp2_t(double temperature) { return saturated_t<cp_of>(Phase::vapour, temperature); }
double cv1_t(double temperature) { return saturated_t<cv_of>(Phase::liquid, temperature); }
double cv2_t(double temperature) { return saturated_t<cv_of>(Phase::vapour, temperature); }
double eta1_t(double temperature) { return saturated_t<eta_of>(Phase::liquid, temperature); }
double eta2_t(double temperature) { return saturated_t<eta_of>(Phase::vapour, temperature); }
double lam1_t(double temperature) { return saturated_t<lam_of>(Phase::liquid, temperature); }
double lam2_t(double temperature) { return saturated_t<lam_of>(Phase::vapour, temperature); }
double rho1_t(double temperature) { return saturated_t<rho_of>(Phase::liquid, temperature); }
double rho2_t(double temperature) { return saturated_t<rho_of>(Phase::vapour, temperature); }

// By temperature the kinematic viscosity goes through the functions by pressure at the
// saturation pressure (which accept the critical temperature, where those then fail).
double nu1_t(double temperature) { return nu1_p(psat_t(temperature)); }
// psat_t returns bar and nu2_p converts back to MPa. A temperature that psat_t rejects arrives
// here as the failure value and goes through the pressure range test like any other number.
double nu2_t(double temperature) { return nu2_p(psat_t(temperature)); }

// The Prandtl number returns to the direct path by temperature; the detour through psat_t applies
// to the kinematic viscosity alone.
double pr1_t(double temperature) { return saturated_t<pr_of>(Phase::liquid, temperature); }
double pr2_t(double temperature) { return saturated_t<pr_of>(Phase::vapour, temperature); }

// Surface tension depends on temperature, so the pressure is first turned into the saturation
// temperature in K.
double sig_p(double pressure)
{
    return at_saturated_pressure(pressure, [](double p) { return surface_tension_t(region4_t_p(p)); });
}

double sig_t(double temperature)
{
    // The range test keeps T below the critical temperature and so tau above zero; a negative tau
    // raised to the power 1.256 would be a NaN. For T = 0.6 Tc, tau is 0.4 and the result about
    // 0.056 N/m.
    return at_saturated_temperature(temperature, surface_tension_t);
}

}  // namespace water
