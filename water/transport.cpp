// Dynamic viscosity (IAPWS 2008, industrial form without critical enhancement), thermal
// conductivity (industrial equation of the revised IAPS 1985 release, 1998) and surface
// tension (IAPWS 1994).
#include "water/transport.h"

#include <cmath>

#include "water/constants.h"
#include "water/tables/viscosity_coefficients.h"

namespace water {
namespace {

// IAPS 1985 thermal conductivity, equation for industrial use (revised release 1998),
// with its own reducing constants.
constexpr double conductivity_reducing_temperature = 647.26;  // K
constexpr double conductivity_reducing_density = 317.7;       // kg/m3
constexpr double a[] = {0.0102811, 0.0299621, 0.0156146, -0.00422464};
constexpr double b0 = -0.397070, b1 = 0.400302, b2 = 1.06000, B1 = -0.171587, B2 = 2.392190;
constexpr double d1 = 0.0701309, d2 = 0.0118520, d3 = 0.00169937, d4 = -1.0200;
constexpr double C1 = 0.642857, C2 = -4.11717, C3 = -6.17937, C4 = 0.00308976, C5 = 0.0822994,
                 C6 = 10.0932;

// sum c_k t^k, k from 0, the powers by repeated multiplication; with `divide`,
// sum c_k / t^k.
template <class Coefficients>
double power_series(const Coefficients& c, double t, bool divide = false)
{
    double sum = 0;
    double power = 1;
    for (const double ck : c) {
        sum += divide ? ck / power : ck * power;
        power *= t;
    }
    return sum;
}

}  // namespace

// eta = mu0 * mu1 * 1e-6 Pa s with mu2 = 1: mu0 the dilute-gas term (H0..H3 held divided by
// 100), mu1 = exp(rhobar * S1) the finite-density term.
double viscosity_rhot(double rho, double T)
{
    const double t = T / critical_temperature;
    const double d = rho / critical_density;

    const double mu0 = std::sqrt(t) / power_series(viscosity_h0_over_100, t, true);

    const double x = 1 / t - 1;
    const double y = d - 1;
    double s1 = 0;
    double x_power = 1;
    for (const auto& row : viscosity_hij) {
        s1 += x_power * power_series(row, y);
        x_power *= x;
    }
    const double mu1 = std::exp(d * s1);
    return mu1 * mu0 * 1e-6;
}

// lambda = lambda0 + lambda1 + lambda2 [W/(m K)].
double conductivity_rhot(double rho, double T)
{
    const double t = T / conductivity_reducing_temperature;
    const double r = rho / conductivity_reducing_density;

    const double lambda0 = std::sqrt(t) * power_series(a, t);

    const double lambda1 = b0 + b1 * r + b2 * std::exp(B1 * ((r + B2) * (r + B2)));

    // The fractional powers by the power function, each once: dt^-0.6, r^1.8 and r^q.
    // r^2.8 and r^(1+q) are r^1.8 and r^q times r, t^1.5 is t sqrt(t), and the integer
    // powers are products; those agree with the power function to an ulp or two.
    const double dt = std::fabs(t - 1) + C4;
    const double dt_06 = std::pow(dt, -0.6);
    const double q = 2 + C5 * dt_06;
    const double s = t >= 1 ? 1 / dt : C6 * dt_06;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t10 = t4 * t4 * t2;
    const double r2 = r * r;
    const double r5 = r2 * r2 * r;
    const double r_18 = std::pow(r, 1.8);
    const double r_q = std::pow(r, q);
    const double lambda2 =
        (d1 / t10 + d2) * r_18 * std::exp(C1 * (1 - r_18 * r)) +
        d3 * s * r_q * std::exp((q / (1 + q)) * (1 - r_q * r)) +
        d4 * std::exp(C2 * (t * std::sqrt(t)) + C3 / r5);

    return lambda0 + lambda1 + lambda2;
}

// sigma = B tau^mu (1 + b tau), tau = 1 - T/Tc, B = 235.8 mN/m, b = -0.625, mu = 1.256.
double surface_tension_t(double T)
{
    const double tau = 1 - T / critical_temperature;
    return ((std::pow(tau, 1.256) * 235.8) * (1 - tau * 0.625)) * 0.001;
}

}  // namespace water
