// The gas worksheet functions. p [bar], t [°C], h [kJ/kg], s [kJ/(kg K)], ash [kg/kg];
// the composition is read as mass (…X) or volume (…Y) percentages. Each exported
// function forwards to one template that pairs the reader, the state given and the
// quantity; the whole call runs inside one worksheet_guard.

#include "addin/errors.h"
#include "addin/worksheet_functions.h"
#include "addin/xl_values.h"
#include "gas/composition.h"
#include "addin/gas_composition_argument.h"
#include "gas/state_properties.h"

namespace gas {

namespace {

using Reader = GasMixture (*)(const XLOPER12*);
// Constants usable as template arguments, so each export fixes its reader at compile time. Both
// readers deliver a GasMixture of mass fractions, which is why nothing after the reader needs to
// know whether the user gave mass or volume percentages.
constexpr Reader X = read_mass_composition;
constexpr Reader Y = read_volume_composition;

// The quantities under the names the exports below use.
constexpr Quantity temperature = Quantity::t;
// These aliases are template arguments too. No export asks for the quantity that its state already
// supplies: there is no temperature for pt, no enthalpy for ph and no entropy for ps.
constexpr Quantity enthalpy = Quantity::h;
constexpr Quantity density = Quantity::rho;
constexpr Quantity volume = Quantity::v;
constexpr Quantity cp = Quantity::cp;
constexpr Quantity cv = Quantity::cv;
constexpr Quantity eta = Quantity::eta;
constexpr Quantity nu = Quantity::nu;
constexpr Quantity lam = Quantity::lam;
constexpr Quantity pr = Quantity::pr;
constexpr Quantity entropy = Quantity::s;

// `x` is the temperature, enthalpy or entropy as `state` says; `ash_argument` is null
// for the functions that take no ash content.
template <Reader read, State state, Quantity quantity>
XLOPER12* property(double p, double x, const XLOPER12* gas, const XLOPER12* ash_argument) {
    // Reading the arguments has to stay inside the guard as well: the readers report a refused
    // composition by throwing, and an exception must not cross into Excel. The guard turns it into
    // the text shown in the cell.
    return worksheet_guard([&] {
        // The composition is read before the ash content, so when both are bad the cell reports
        // the composition.
        const GasMixture mixture = read(gas);
        // Null means that the export has no ash parameter at all, and the content is then 0. An
        // argument the user leaves out still arrives as a record, not as a null pointer, and is
        // left to xl_optional_number.
        const double ash = ash_argument != nullptr ? xl_optional_number(ash_argument) : 0;
        // p and x are both plain doubles, so the compiler cannot notice a state that does not fit
        // x. For t_phX(1, 300, gas, ash) the call becomes quantity_of_state(State::ph,
        // Quantity::t, 1, 300, mixture, ash), with 300 taken as kJ/kg.
        return make_number_result(quantity_of_state(state, quantity, p, x, mixture, ash));
    });
}

// Here `quantity` is a function of the mixture, not a Quantity value: these results depend on the
// composition alone, without pressure, temperature or ash.
template <Reader read, double (*quantity)(const GasMixture&)>
XLOPER12* composition_property(const XLOPER12* gas) {
    return worksheet_guard([&] { return make_number_result(quantity(read(gas))); });
}

// The alias chosen in an export must agree with the name of its second parameter: pt with t, ph
// with h, ps with s.
constexpr State pt = State::pt;
constexpr State ph = State::ph;
constexpr State ps = State::ps;

}  // namespace

}  // namespace gas

using namespace gas;
using U = XLOPER12*;

// The exported names are a contract with the registration table: xlAutoOpen looks each row's name
// up among the module's exports and silently skips a row it does not find. Renaming a function
// here alone would therefore make it vanish from Excel without an error.
XLL_EXPORT U XLL_CALL M_X(U gas) { return composition_property<X, mixture_molar_mass>(gas); }
XLL_EXPORT U XLL_CALL M_Y(U gas) { return composition_property<Y, mixture_molar_mass>(gas); }
XLL_EXPORT U XLL_CALL R_X(U gas) { return composition_property<X, mixture_gas_constant>(gas); }
XLL_EXPORT U XLL_CALL R_Y(U gas) { return composition_property<Y, mixture_gas_constant>(gas); }

// The parameter list must match the type text registered for the same name, since Excel passes
// arguments by that text and not by this signature. Adding or dropping an ash parameter means
// changing the table row too.
XLL_EXPORT U XLL_CALL h_ptX(double p, double t, U gas, U ash) { return property<X, pt, enthalpy>(p, t, gas, ash); }
XLL_EXPORT U XLL_CALL h_ptY(double p, double t, U gas, U ash) { return property<Y, pt, enthalpy>(p, t, gas, ash); }
// In the pt group only h, cp, cv and pr take an ash content. The others pass nullptr, which makes
// it 0, so their results are those of the ash-free gas.
XLL_EXPORT U XLL_CALL rho_ptX(double p, double t, U gas) { return property<X, pt, density>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL rho_ptY(double p, double t, U gas) { return property<Y, pt, density>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL v_ptX(double p, double t, U gas) { return property<X, pt, volume>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL v_ptY(double p, double t, U gas) { return property<Y, pt, volume>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL cp_ptX(double p, double t, U gas, U ash) { return property<X, pt, cp>(p, t, gas, ash); }
XLL_EXPORT U XLL_CALL cp_ptY(double p, double t, U gas, U ash) { return property<Y, pt, cp>(p, t, gas, ash); }
XLL_EXPORT U XLL_CALL cv_ptX(double p, double t, U gas, U ash) { return property<X, pt, cv>(p, t, gas, ash); }
XLL_EXPORT U XLL_CALL cv_ptY(double p, double t, U gas, U ash) { return property<Y, pt, cv>(p, t, gas, ash); }
XLL_EXPORT U XLL_CALL eta_ptX(double p, double t, U gas) { return property<X, pt, eta>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL eta_ptY(double p, double t, U gas) { return property<Y, pt, eta>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL nu_ptX(double p, double t, U gas) { return property<X, pt, nu>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL nu_ptY(double p, double t, U gas) { return property<Y, pt, nu>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL lam_ptX(double p, double t, U gas) { return property<X, pt, lam>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL lam_ptY(double p, double t, U gas) { return property<Y, pt, lam>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL pr_ptX(double p, double t, U gas, U ash) { return property<X, pt, pr>(p, t, gas, ash); }
XLL_EXPORT U XLL_CALL pr_ptY(double p, double t, U gas, U ash) { return property<Y, pt, pr>(p, t, gas, ash); }
// No ash parameter here, unlike s_phX and s_phY, where the given enthalpy makes it necessary.
XLL_EXPORT U XLL_CALL s_ptX(double p, double t, U gas) { return property<X, pt, entropy>(p, t, gas, nullptr); }
XLL_EXPORT U XLL_CALL s_ptY(double p, double t, U gas) { return property<Y, pt, entropy>(p, t, gas, nullptr); }

// Every function of the ph group takes the ash content, even those whose pt counterpart does not,
// such as density. Enthalpy depends on ash, as h_ptX shows, so the state belonging to a given h is
// only determined once the ash content is known. The value should be the one that h was calculated
// with.
XLL_EXPORT U XLL_CALL t_phX(double p, double h, U gas, U ash) { return property<X, ph, temperature>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL t_phY(double p, double h, U gas, U ash) { return property<Y, ph, temperature>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL rho_phX(double p, double h, U gas, U ash) { return property<X, ph, density>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL rho_phY(double p, double h, U gas, U ash) { return property<Y, ph, density>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL v_phX(double p, double h, U gas, U ash) { return property<X, ph, volume>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL v_phY(double p, double h, U gas, U ash) { return property<Y, ph, volume>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL cp_phX(double p, double h, U gas, U ash) { return property<X, ph, cp>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL cp_phY(double p, double h, U gas, U ash) { return property<Y, ph, cp>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL cv_phX(double p, double h, U gas, U ash) { return property<X, ph, cv>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL cv_phY(double p, double h, U gas, U ash) { return property<Y, ph, cv>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL eta_phX(double p, double h, U gas, U ash) { return property<X, ph, eta>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL eta_phY(double p, double h, U gas, U ash) { return property<Y, ph, eta>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL nu_phX(double p, double h, U gas, U ash) { return property<X, ph, nu>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL nu_phY(double p, double h, U gas, U ash) { return property<Y, ph, nu>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL lam_phX(double p, double h, U gas, U ash) { return property<X, ph, lam>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL lam_phY(double p, double h, U gas, U ash) { return property<Y, ph, lam>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL pr_phX(double p, double h, U gas, U ash) { return property<X, ph, pr>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL pr_phY(double p, double h, U gas, U ash) { return property<Y, ph, pr>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL s_phX(double p, double h, U gas, U ash) { return property<X, ph, entropy>(p, h, gas, ash); }
XLL_EXPORT U XLL_CALL s_phY(double p, double h, U gas, U ash) { return property<Y, ph, entropy>(p, h, gas, ash); }

// Entropy is calculated without ash in s_ptX, so a state given by p and s does not need it to find
// the temperature. The ash parameter therefore returns to the same four quantities as in the pt
// group: h, cp, cv and pr.
XLL_EXPORT U XLL_CALL t_psX(double p, double s, U gas) { return property<X, ps, temperature>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL t_psY(double p, double s, U gas) { return property<Y, ps, temperature>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL h_psX(double p, double s, U gas, U ash) { return property<X, ps, enthalpy>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL h_psY(double p, double s, U gas, U ash) { return property<Y, ps, enthalpy>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL rho_psX(double p, double s, U gas) { return property<X, ps, density>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL rho_psY(double p, double s, U gas) { return property<Y, ps, density>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL v_psX(double p, double s, U gas) { return property<X, ps, volume>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL v_psY(double p, double s, U gas) { return property<Y, ps, volume>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL cp_psX(double p, double s, U gas, U ash) { return property<X, ps, cp>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL cp_psY(double p, double s, U gas, U ash) { return property<Y, ps, cp>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL cv_psX(double p, double s, U gas, U ash) { return property<X, ps, cv>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL cv_psY(double p, double s, U gas, U ash) { return property<Y, ps, cv>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL eta_psX(double p, double s, U gas) { return property<X, ps, eta>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL eta_psY(double p, double s, U gas) { return property<Y, ps, eta>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL nu_psX(double p, double s, U gas) { return property<X, ps, nu>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL nu_psY(double p, double s, U gas) { return property<Y, ps, nu>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL lam_psX(double p, double s, U gas) { return property<X, ps, lam>(p, s, gas, nullptr); }
XLL_EXPORT U XLL_CALL lam_psY(double p, double s, U gas) { return property<Y, ps, lam>(p, s, gas, nullptr); }
// Ash is passed on here as in pr_ptX, although eta and lam of this group do without it.
XLL_EXPORT U XLL_CALL pr_psX(double p, double s, U gas, U ash) { return property<X, ps, pr>(p, s, gas, ash); }
XLL_EXPORT U XLL_CALL pr_psY(double p, double s, U gas, U ash) { return property<Y, ps, pr>(p, s, gas, ash); }
