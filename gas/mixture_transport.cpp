#include "gas/mixture_transport.h"

#include <cmath>

#include "gas/composition.h"
#include "gas/mixture_properties.h"

namespace gas {

namespace {

// 40.785 in the micropoise form with M [g/mol], Vc [cm3/mol], times 10^-9.5 for Pa s
// with M [kg/mol] and Vc [m3/mol].
constexpr double chung_factor = 40.785 * 3.1622776601683795e-10;

// The two ratios in a mixing coefficient F_ij: r of the components' own values and m of
// their molar masses, the latter taken to the power 1/4.
struct Ratios {
    double r;
    double m;
};

// The mixing rule of Wilke's form, sum_i y_i k_i / sum_j y_j F_ij over volume fractions y,
// with F_ij = (1 + sqrt(r) m^(1/4))^2 / sqrt(8 (1 + M_i/M_j)) for j >= i, `ratios(i, j)`
// giving r and m, and `mirror(i, j, F_ji)` the lower triangle.
template <class RatiosOf, class Mirror>
double wilke_mix(const GasMixture& mixture, const double* k, const double* M, RatiosOf ratios, Mirror mirror) {
    const int n = mixture.count;
    if (n < 2) return k[0];
    const Fractions y = mass_to_volume(mixture, mixture.fraction);
    double F[component_count][component_count];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) F[i][j] = mirror(i, j, F[j][i]);
        for (int j = i; j < n; ++j) {
            const Ratios ratio = ratios(i, j);
            const double q = 1 + std::sqrt(ratio.r) * std::sqrt(std::sqrt(ratio.m));
            F[i][j] = q * q / std::sqrt(8 * (1 + M[i] / M[j]));
        }
    }
    double result = 0;
    for (int i = 0; i < n; ++i) {
        double denominator = 0;
        for (int j = 0; j < n; ++j) denominator += y[j] * F[i][j];
        result += y[i] * k[i] / denominator;
    }
    return result;
}

}  // namespace

double component_eta_t(double t, int index) {
    const GasComponent& c = gas_components[index];
    const double T = t + kelvin_offset;
    const double T_star = 1.2593 * T / c.critical_temperature;
    const double omega = 1.16145 * std::pow(T_star, -0.14874) + 0.52487 * std::exp(-0.7732 * T_star) +
                         2.16178 * std::exp(-2.43787 * T_star);
    // reduced dipole moment: 131.3 with Vc in cm3/mol, rescaled to m3/mol
    const double mu_r = 0.1313 * c.dipole_moment / std::sqrt(c.critical_volume * c.critical_temperature);
    const double mu_r2 = mu_r * mu_r;
    const double F = 1 - 0.2756 * c.acentric_factor + 0.059035 * mu_r2 * mu_r2;
    return chung_factor * F * std::sqrt(c.molar_mass * T) /
           (std::cbrt(c.critical_volume * c.critical_volume) * omega);
}

double component_lam_t(double t, int index) {
    const GasComponent& c = gas_components[index];
    // eta (cv + 2.25 R) with cv = cp - R, all in J/(kg K)
    return component_eta_t(t, index) *
           (1000 * component_cp_t(index, t + kelvin_offset) + 1.25 * c.gas_constant);
}

double mixture_eta_t(double t, const GasMixture& mixture) {
    const int n = mixture.count;
    double eta[component_count];
    double M[component_count];
    for (int i = 0; i < n; ++i) {
        eta[i] = component_eta_t(t, mixture.component_index[i]);
        M[i] = gas_components[mixture.component_index[i]].molar_mass;
    }
    // Wilke's phi_ij; the lower triangle from phi_ij = (eta_i/eta_j)(M_j/M_i) phi_ji
    return wilke_mix(
        mixture, eta, M, [&](int i, int j) { return Ratios{eta[i] / eta[j], M[j] / M[i]}; },
        [&](int i, int j, double phi_ji) { return eta[i] / eta[j] * (M[j] / M[i]) * phi_ji; });
}

double mixture_lam_t(double t, const GasMixture& mixture) {
    const int n = mixture.count;
    double lam[component_count];
    double M[component_count];
    double translational[component_count];  // proportional to the translational conductivity
    const double T = t + kelvin_offset;
    for (int i = 0; i < n; ++i) {
        const GasComponent& c = gas_components[mixture.component_index[i]];
        lam[i] = component_lam_t(t, mixture.component_index[i]);
        M[i] = c.molar_mass;
        const double Tr = T / c.critical_temperature;
        const double pc2 = c.critical_pressure * c.critical_pressure;
        // Gamma = 210 (Tc M^3 / pc^4)^(1/6); only ratios enter, so SI units serve
        const double gamma =
            210 * std::pow(c.critical_temperature * M[i] * M[i] * M[i] / (pc2 * pc2), 1.0 / 6);
        translational[i] = (std::exp(0.0464 * Tr) - std::exp(-0.2412 * Tr)) / gamma;
    }
    // Mason-Saxena A_ij; the lower triangle from A_ij = A_ji lambda_tr,i / lambda_tr,j
    return wilke_mix(
        mixture, lam, M,
        [&](int i, int j) { return Ratios{translational[i] / translational[j], M[i] / M[j]}; },
        [&](int i, int j, double A_ji) { return A_ji * (translational[i] / translational[j]); });
}

double mixture_nu_pt(double p, double t, const GasMixture& mixture) {
    return mixture_eta_t(t, mixture) / mixture_rho_pt(p, t, mixture);
}

double mixture_pr_t(double t, const GasMixture& mixture, double ash) {
    // cp in kJ/(kg K), hence the 1000
    return 1000 * mixture_cp_t(t, mixture, ash) * mixture_eta_t(t, mixture) / mixture_lam_t(t, mixture);
}

}  // namespace gas
