// Caloric and volumetric properties of an ideal-gas mixture with optional ash, and the
// temperature searches by enthalpy and by entropy. p [bar], t [°C], h [kJ/kg],
// s and heat capacities [kJ/(kg K)], ash [kg ash / kg gas].
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "gas/components.h"

namespace gas {

// The answer of a search that finds no root.
inline constexpr double failure_nan = std::bit_cast<double>(std::uint64_t{0x7FFFFFFFFFFFFFFF});

// Enthalpy relative to 0 °C for gas and ash.
double mixture_h_t(double t, const GasMixture& mixture, double ash);
// Isobaric heat capacity, the derivative of mixture_h_t.
double mixture_cp_t(double t, const GasMixture& mixture, double ash);
// cp - R.
double mixture_cv_t(double t, const GasMixture& mixture, double ash);
// Density, kg/m3.
double mixture_rho_pt(double p, double t, const GasMixture& mixture);
// Absolute entropy with the pressure term taken from 101325 Pa.
double mixture_s_pt(double p, double t, const GasMixture& mixture);
// Temperature at which mixture_h_t equals h; failure_nan when out of reach.
double mixture_t_h(double h, const GasMixture& mixture, double ash);
// Temperature at which mixture_s_pt equals s; failure_nan when out of reach.
double mixture_t_ps(double p, double s, const GasMixture& mixture);

// Root of f(t) on 200-6000 K (-73.15 to 5726.85 °C) by Brent's method (inverse
// quadratic interpolation with bisection fallback) to about 2e-4 °C; failure_nan when
// the ends do not bracket a root or either end value is NaN. Every step shrinks the
// bracket, so it ends without an iteration limit.
template <class F>
double brent_solve(F&& f) {
    double a = 200 - kelvin_offset;
    double b = 5726.85;
    double fa = f(a);
    double fb = f(b);
    if (std::isnan(fa) || std::isnan(fb)) return failure_nan;
    if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) return failure_nan;
    double c = a;
    double fc = fa;
    double d = 5800;
    double e = d;
    for (;;) {
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        // twice the double epsilon relative, plus half of 2e-4 °C absolute
        const double tol1 = 4.440892098500626e-16 * std::fabs(b) + 1e-4;
        const double xm = (c - b) / 2;
        if (std::fabs(xm) <= tol1 || fb == 0) return b;
        bool bisect = true;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double k = fb / fa;
            double P, Q;
            if (a == c) {
                P = 2 * xm * k;
                Q = 1 - k;
            } else {
                const double u = fa / fc;
                const double r = fb / fc;
                P = k * (2 * xm * u * (u - r) - (b - a) * (r - 1));
                Q = (u - 1) * (r - 1) * (k - 1);
            }
            if (P > 0)
                Q = -Q;
            else
                P = -P;
            if (2 * P < 3 * xm * Q - std::fabs(tol1 * Q) && 2 * P < std::fabs(e * Q)) {
                e = d;
                d = P / Q;
                bisect = false;
            }
        }
        if (bisect) {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : (xm > 0 ? tol1 : -tol1);
        fb = f(b);
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
    }
}

}  // namespace gas
