// The 87 water worksheet functions in registration order: the one list of their names
// that the tests use.
#pragma once

#include <iterator>
#include <string_view>

#include "water/worksheet_functions.h"

namespace water::test {

// A worksheet function of one argument (one) or two (two), with its exported name.
struct WorksheetFunction {
    std::string_view name;
    // Exactly one of the two pointers is set in an entry made by sheet; the other is null, and
    // users test one to choose the call.
    double (*one)(double);
    double (*two)(double, double);
};

// The signature of the function picks the overload, and with it the pointer that is filled: tsat_p
// sets one, h_pt sets two.
constexpr WorksheetFunction sheet(std::string_view name, double (*f)(double)) { return {name, f, nullptr}; }
constexpr WorksheetFunction sheet(std::string_view name, double (*f)(double, double)) { return {name, nullptr, f}; }

// The names matter beyond messages: the grid test looks functions up by them, and valid_arguments
// reads the kind of arguments from their endings.
inline constexpr WorksheetFunction worksheet_functions[] = {
    sheet("h_pt", h_pt),     sheet("rho_pt", rho_pt), sheet("v_pt", v_pt),     sheet("cp_pt", cp_pt),
    sheet("cv_pt", cv_pt),   sheet("eta_pt", eta_pt), sheet("nu_pt", nu_pt),   sheet("lam_pt", lam_pt),
    sheet("pr_pt", pr_pt),   sheet("s_pt", s_pt),

    sheet("t_ph", t_ph),     sheet("rho_ph", rho_ph), sheet("v_ph", v_ph),     sheet("cp_ph", cp_ph),
    sheet("cv_ph", cv_ph),   sheet("eta_ph", eta_ph), sheet("nu_ph", nu_ph),   sheet("lam_ph", lam_ph),
    sheet("pr_ph", pr_ph),   sheet("s_ph", s_ph),     sheet("x_ph", x_ph),

    sheet("t_ps", t_ps),     sheet("h_ps", h_ps),     sheet("rho_ps", rho_ps), sheet("v_ps", v_ps),
    sheet("cp_ps", cp_ps),   sheet("cv_ps", cv_ps),   sheet("eta_ps", eta_ps), sheet("nu_ps", nu_ps),
    sheet("lam_ps", lam_ps), sheet("pr_ps", pr_ps),   sheet("x_ps", x_ps),

    sheet("t_px", t_px),     sheet("h_px", h_px),     sheet("rho_px", rho_px), sheet("v_px", v_px),
    sheet("cp_px", cp_px),   sheet("cv_px", cv_px),   sheet("eta_px", eta_px), sheet("nu_px", nu_px),
    sheet("lam_px", lam_px), sheet("pr_px", pr_px),   sheet("s_px", s_px),

    sheet("tsat_p", tsat_p), sheet("psat_t", psat_t), sheet("h1_p", h1_p),     sheet("h2_p", h2_p),
    sheet("rho1_p", rho1_p), sheet("rho2_p", rho2_p), sheet("v1_p", v1_p),     sheet("v2_p", v2_p),
    sheet("cp1_p", cp1_p),   sheet("cp2_p", cp2_p),   sheet("cv1_p", cv1_p),   sheet("cv2_p", cv2_p),
    sheet("eta1_p", eta1_p), sheet("eta2_p", eta2_p), sheet("nu1_p", nu1_p),   sheet("nu2_p", nu2_p),
    sheet("lam1_p", lam1_p), sheet("lam2_p", lam2_p), sheet("pr1_p", pr1_p),   sheet("pr2_p", pr2_p),
    sheet("s1_p", s1_p),     sheet("s2_p", s2_p),     sheet("h1_t", h1_t),     sheet("h2_t", h2_t),
    sheet("rho1_t", rho1_t), sheet("rho2_t", rho2_t), sheet("v1_t", v1_t),     sheet("v2_t", v2_t),
    sheet("cp1_t", cp1_t),   sheet("cp2_t", cp2_t),   sheet("cv1_t", cv1_t),   sheet("cv2_t", cv2_t),
    sheet("eta1_t", eta1_t), sheet("eta2_t", eta2_t), sheet("nu1_t", nu1_t),   sheet("nu2_t", nu2_t),
    sheet("lam1_t", lam1_t), sheet("lam2_t", lam2_t), sheet("pr1_t", pr1_t),   sheet("pr2_t", pr2_t),
    sheet("s1_t", s1_t),     sheet("s2_t", s2_t),     sheet("sig_p", sig_p),   sheet("sig_t", sig_t),
};

// Stops the build when an entry is added or dropped without changing the count here.
static_assert(std::size(worksheet_functions) == 87);

// Arguments inside the range of validity: 10 bar with 100 C, 1000 kJ/kg, 4 kJ/(kg C) or the
// quality 0.5; one-argument functions take 10 bar or 100 C by the last letter of the name.
struct Arguments {
    // For a function of one argument only x counts; call ignores y.
    double x, y;
};

// Goes by the ending of the name: psat_t gets {100, 0}, h1_p {10, 0}, s_ph {10, 1000}.
constexpr Arguments valid_arguments(const WorksheetFunction& f)
{
    if (f.one) {
        return {f.name.ends_with("_p") ? 10.0 : 100.0, 0.0};
    }
    if (f.name.ends_with("_pt")) return {10, 100};
    if (f.name.ends_with("_ph")) return {10, 1000};
    if (f.name.ends_with("_ps")) return {10, 4};
    // Any other ending lands here, which in this table is only _px. A new family of two arguments
    // needs its own line above, or it is called with 10 and 0.5.
    return {10, 0.5};
}

// Relies on two being set whenever one is null. Tests also pass arguments of their own here, such
// as NaN or infinity, and they reach the function unchanged.
inline double call(const WorksheetFunction& f, Arguments a)
{
    return f.one ? f.one(a.x) : f.two(a.x, a.y);
}

}  // namespace water::test
