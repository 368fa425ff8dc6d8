// What a gas worksheet function computes: one quantity of a mixture at a state given by
// pressure and temperature, enthalpy or entropy. p [bar], t [°C], h [kJ/kg],
// s [kJ/(kg K)], ash [kg/kg]. Every front end calls these, so that a quantity is the
// same sequence of operations, and so the same bits, wherever it is asked.
#pragma once

#include "gas/components.h"
#include "gas/mixture_properties.h"
#include "gas/mixture_transport.h"

namespace gas {

// The pair of state variables given: pressure and temperature, enthalpy or entropy.
enum class State { pt, ph, ps };

// The quantity asked, as the worksheet names it (h of h_ptX).
enum class Quantity { t, h, rho, v, cp, cv, eta, nu, lam, pr, s };

// The quantity at (p, t); the ash counts where it adds to the gas (h, cp, cv, pr).
inline double quantity_at(Quantity quantity, double p, double t, const GasMixture& m, double ash)
{
    switch (quantity) {
    case Quantity::t: return t;
    case Quantity::h: return mixture_h_t(t, m, ash);
    case Quantity::rho: return mixture_rho_pt(p, t, m);
    case Quantity::v: return 1 / mixture_rho_pt(p, t, m);
    case Quantity::cp: return mixture_cp_t(t, m, ash);
    case Quantity::cv: return mixture_cv_t(t, m, ash);
    case Quantity::eta: return mixture_eta_t(t, m);
    case Quantity::nu: return mixture_nu_pt(p, t, m);
    case Quantity::lam: return mixture_lam_t(t, m);
    case Quantity::pr: return mixture_pr_t(t, m, ash);
    case Quantity::s: return mixture_s_pt(p, t, m);
    }
    return failure_nan;
}

// The quantity at the state (p, x), x the temperature, enthalpy or entropy as `state`
// says. The temperature is searched by enthalpy with the ash, by entropy without.
inline double quantity_of_state(State state, Quantity quantity, double p, double x, const GasMixture& m,
                                double ash)
{
    double t = x;
    if (state == State::ph) t = mixture_t_h(x, m, ash);
    if (state == State::ps) t = mixture_t_ps(p, x, m);
    return quantity_at(quantity, p, t, m, ash);
}

}  // namespace gas
