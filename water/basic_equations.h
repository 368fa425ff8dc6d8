// IAPWS-IF97 basic equations of regions 1, 2 and 5 (Gibbs free energy g(p, T)).
// p [MPa], T [K] -> v [m3/kg], h [kJ/kg], s, cp, cv [kJ/(kg K)]. No range checks.
#pragma once

namespace water {

double region1_v_pt(double p, double T);
double region1_h_pt(double p, double T);
double region1_s_pt(double p, double T);
double region1_cp_pt(double p, double T);
double region1_cv_pt(double p, double T);

double region2_v_pt(double p, double T);
double region2_h_pt(double p, double T);
double region2_s_pt(double p, double T);
double region2_cp_pt(double p, double T);
double region2_cv_pt(double p, double T);

double region5_v_pt(double p, double T);
double region5_h_pt(double p, double T);
double region5_s_pt(double p, double T);
double region5_cp_pt(double p, double T);
double region5_cv_pt(double p, double T);

}  // namespace water
