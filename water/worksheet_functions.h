// The water and steam worksheet functions, exported under these names with C linkage.
// Arguments and results in worksheet units: p [bar], t [C], h [kJ/kg], s, cp, cv [kJ/(kg C)],
// x [-], v [m3/kg], rho [kg/m3], eta [Pa s], nu [m2/s], lam [W/(m C)], sigma [N/m].
// Outside the range of validity each answers water::failure_value; a NaN argument gives a NaN.
#pragma once

#include "addin/xloper12.h"

// Declared inside the namespace with C linkage: the exported names stay the bare names,
// while sig_t does not collide with the signal-handler type of the same name that the C
// library declares at global scope.
namespace water {

// By pressure [bar] and temperature [C].
XLL_EXPORT double XLL_CALL h_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL rho_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL v_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL cp_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL cv_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL eta_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL nu_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL lam_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL pr_pt(double pressure, double temperature);
XLL_EXPORT double XLL_CALL s_pt(double pressure, double temperature);

// By pressure [bar] and specific enthalpy [kJ/kg].
XLL_EXPORT double XLL_CALL t_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL rho_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL v_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL cp_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL cv_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL eta_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL nu_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL lam_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL pr_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL s_ph(double pressure, double enthalpy);
XLL_EXPORT double XLL_CALL x_ph(double pressure, double enthalpy);

// By pressure [bar] and specific entropy [kJ/(kg C)].
XLL_EXPORT double XLL_CALL t_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL h_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL rho_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL v_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL cp_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL cv_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL eta_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL nu_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL lam_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL pr_ps(double pressure, double entropy);
XLL_EXPORT double XLL_CALL x_ps(double pressure, double entropy);

// By pressure [bar] and vapour quality [-]: the state of enthalpy h_px at that pressure.
XLL_EXPORT double XLL_CALL t_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL h_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL rho_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL v_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL cp_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL cv_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL eta_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL nu_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL lam_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL pr_px(double pressure, double vapour_quality);
XLL_EXPORT double XLL_CALL s_px(double pressure, double vapour_quality);

// On the saturation line by pressure [bar]; 1 the saturated liquid, 2 the saturated vapour.
XLL_EXPORT double XLL_CALL tsat_p(double pressure);
XLL_EXPORT double XLL_CALL h1_p(double pressure);
XLL_EXPORT double XLL_CALL h2_p(double pressure);
XLL_EXPORT double XLL_CALL rho1_p(double pressure);
XLL_EXPORT double XLL_CALL rho2_p(double pressure);
XLL_EXPORT double XLL_CALL v1_p(double pressure);
XLL_EXPORT double XLL_CALL v2_p(double pressure);
XLL_EXPORT double XLL_CALL cp1_p(double pressure);
XLL_EXPORT double XLL_CALL cp2_p(double pressure);
XLL_EXPORT double XLL_CALL cv1_p(double pressure);
XLL_EXPORT double XLL_CALL cv2_p(double pressure);
XLL_EXPORT double XLL_CALL eta1_p(double pressure);
XLL_EXPORT double XLL_CALL eta2_p(double pressure);
XLL_EXPORT double XLL_CALL nu1_p(double pressure);
XLL_EXPORT double XLL_CALL nu2_p(double pressure);
XLL_EXPORT double XLL_CALL lam1_p(double pressure);
XLL_EXPORT double XLL_CALL lam2_p(double pressure);
XLL_EXPORT double XLL_CALL pr1_p(double pressure);
XLL_EXPORT double XLL_CALL pr2_p(double pressure);
XLL_EXPORT double XLL_CALL s1_p(double pressure);
XLL_EXPORT double XLL_CALL s2_p(double pressure);
XLL_EXPORT double XLL_CALL sig_p(double pressure);

// On the saturation line by temperature [C].
XLL_EXPORT double XLL_CALL psat_t(double temperature);
XLL_EXPORT double XLL_CALL h1_t(double temperature);
XLL_EXPORT double XLL_CALL h2_t(double temperature);
XLL_EXPORT double XLL_CALL rho1_t(double temperature);
XLL_EXPORT double XLL_CALL rho2_t(double temperature);
XLL_EXPORT double XLL_CALL v1_t(double temperature);
XLL_EXPORT double XLL_CALL v2_t(double temperature);
XLL_EXPORT double XLL_CALL cp1_t(double temperature);
XLL_EXPORT double XLL_CALL cp2_t(double temperature);
XLL_EXPORT double XLL_CALL cv1_t(double temperature);
XLL_EXPORT double XLL_CALL cv2_t(double temperature);
XLL_EXPORT double XLL_CALL eta1_t(double temperature);
XLL_EXPORT double XLL_CALL eta2_t(double temperature);
XLL_EXPORT double XLL_CALL nu1_t(double temperature);
XLL_EXPORT double XLL_CALL nu2_t(double temperature);
XLL_EXPORT double XLL_CALL lam1_t(double temperature);
XLL_EXPORT double XLL_CALL lam2_t(double temperature);
XLL_EXPORT double XLL_CALL pr1_t(double temperature);
XLL_EXPORT double XLL_CALL pr2_t(double temperature);
XLL_EXPORT double XLL_CALL s1_t(double temperature);
XLL_EXPORT double XLL_CALL s2_t(double temperature);
XLL_EXPORT double XLL_CALL sig_t(double temperature);

}  // namespace water
