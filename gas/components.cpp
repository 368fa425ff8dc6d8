#include "gas/components.h"

#include <iterator>

#include "gas/nasa_polynomial.h"

namespace gas {

namespace {

struct NasaRow {
    std::u16string_view name;
    NasaCoefficients low, high;
};

constexpr NasaRow nasa_glenn[] = {
#include "gas/nasa_coefficients.inc"
};
static_assert(std::size(nasa_glenn) == component_count);

constexpr char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// Equal length and equal characters once a-z are upper-cased; nothing else is folded.
constexpr bool same_name(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// One row of the component table: M [kg/mol], Tc [K], pc [Pa], Vc [m3/mol], omega, mu [D].
// The NASA sets come from the generated table, whose row must name the same species.
constexpr GasComponent component(int index, std::u16string_view name, double M, double Tc,
                                 double pc, double Vc, double omega, double mu) {
    if (nasa_glenn[index].name != name) throw "NASA Glenn row out of order";
    return {name, M, molar_gas_constant / M, nasa_glenn[index].low, nasa_glenn[index].high,
            Tc, pc, Vc, omega, mu};
}

}  // namespace

constexpr std::array<GasComponent, component_count> gas_components = {{
    component(0, u"N2", 0.0280134, 126.2, 3398000, 9.01e-5, 0.037, 0),
    component(1, u"O2", 0.0319988, 154.58, 5043000, 7.337e-5, 0.022, 0),
    component(2, u"H2", 0.00201588, 33.25, 1297000, 6.5e-5, -0.216, 0),
    component(3, u"He", 0.004002602, 5.19, 227000, 5.73e-5, -0.39, 0),
    component(4, u"Ne", 0.0201797, 44.4, 2760000, 4.17e-5, -0.016, 0),
    component(5, u"Ar", 0.039948, 150.86, 4898000, 7.457e-5, -0.002, 0),
    component(6, u"Cl2", 0.070906, 417.0, 7700000, 1.24e-4, 0.069, 0),
    component(7, u"NO", 0.0300061, 180.0, 6480000, 5.8e-5, 0.582, 0.2),
    component(8, u"N2O", 0.0440128, 309.6, 7255000, 9.7e-5, 0.142, 0.2),
    component(9, u"CO", 0.0280101, 132.85, 3494000, 9.31e-5, 0.045, 0.1),
    component(10, u"CO2", 0.0440095, 304.12, 7374000, 9.407e-5, 0.225, 0),
    component(11, u"NH3", 0.01703052, 405.4, 11353000, 7.247e-5, 0.257, 1.5),
    component(12, u"HCl", 0.03646094, 324.68, 8256000, 8.1e-5, 0.133, 1.1),
    component(13, u"H2S", 0.03408088, 373.1, 9000000, 9.8137e-5, 0.1005, 0.97),
    component(14, u"SO2", 0.0640638, 430.8, 7884000, 1.22e-4, 0.245, 1.6),
    component(15, u"CH4", 0.01604246, 190.56, 4599000, 9.86e-5, 0.011, 0),
    // vinylidene coefficients; the critical constants are acetylene's
    component(16, u"C2H2", 0.02603728, 308.3, 6114000, 1.122e-4, 0.189, 0),
    component(17, u"C2H4", 0.02805316, 282.34, 5041000, 1.311e-4, 0.087, 0),
    component(18, u"C2H6", 0.03006904, 305.32, 4872000, 1.455e-4, 0.099, 0),
    component(19, u"C3H6", 0.04207974, 364.9, 4600000, 1.846e-4, 0.142, 0.4),
    component(20, u"C3H8", 0.04409562, 369.83, 4248000, 2.0e-4, 0.152, 0),
    component(21, u"C4H8", 0.05610632, 419.5, 4020000, 2.408e-4, 0.194, 0.3),
    component(22, u"C6H6", 0.07811184, 562.05, 4895000, 2.56e-4, 0.21, 0),
    component(23, u"C7H8", 0.09213842, 591.75, 4126300, 3.1555e-4, 0.2657, 0.36),
    component(24, u"C8H10", 0.106165, 617.15, 3609000, 3.74e-4, 0.304, 0.4),
    component(25, u"H2O", 0.01801528, 647.096, 22064000, 5.595e-5, 0.344, 1.8),
    component(26, u"C4H10", 0.0581222, 425.12, 3796000, 2.55e-4, 0.2, 0),
    component(27, u"C5H12", 0.07214878, 469.7, 3370000, 3.11e-4, 0.252, 0),
    component(28, u"NO2", 0.0460055, 431.35, 10133000, 8.25e-5, 0.849, 0.32),
    component(29, u"C6H14", 0.08617536, 507.6, 3025000, 3.68e-4, 0.3, 0),
}};

namespace {

constexpr int index_of(std::u16string_view name) {
    for (int i = 0; i < component_count; ++i)
        if (same_name(gas_components[i].name, name)) return i;
    return -1;
}

consteval std::int32_t idx(std::u16string_view name) {
    const int i = index_of(name);
    if (i < 0) throw "unknown component";
    return i;
}

}  // namespace

// Mass fractions as stored; they are deliberately not renormalised.
constexpr std::array<PredefinedMixture, 4> predefined_mixtures = {{
    {u"DryAir", 4,
     {idx(u"Ar"), idx(u"CO2"), idx(u"N2"), idx(u"O2")},
     {0.012653, 0.000505, 0.755425, 0.231417}},
    {u"Air", 5,
     {idx(u"Ar"), idx(u"CO2"), idx(u"H2O"), idx(u"N2"), idx(u"O2")},
     {0.0125277, 0.0005, 0.00990099, 0.747946, 0.229126}},
    {u"FlueGas", 4,
     {idx(u"CO2"), idx(u"H2O"), idx(u"O2"), idx(u"N2")},
     {0.196252, 0.067976, 0.043905, 0.691866}},
    {u"NaturalGas", 8,
     {idx(u"CH4"), idx(u"N2"), idx(u"CO2"), idx(u"C2H6"), idx(u"C3H8"), idx(u"C4H10"),
      idx(u"C5H12"), idx(u"C6H14")},
     {0.888, 0.0014508, 0.065432, 0.032107, 0.0061069, 0.00189394, 0.00104958, 0.0039615}},
}};

constexpr std::array<AshPoint, 27> ash_table = {{
    {-100, 0.75775}, {0, 0.7745},     {100, 0.808},    {200, 0.8457},   {300, 0.8792},
    {400, 0.9002},   {500, 0.9169},   {600, 0.9336},   {700, 0.9462},   {800, 0.9588},
    {900, 0.9713},   {1000, 0.9839},  {1100, 0.9964},  {1200, 1.0048},  {1300, 1.0467},
    {1400, 1.1304},  {1500, 1.1723},  {1600, 1.1723},  {1700, 1.2141},  {1800, 1.2141},
    {1900, 1.256},   {2000, 1.256},   {2100, 1.256},   {2200, 1.256},   {2300, 1.256},
    {2400, 1.256},   {2500, 1.256},
}};

int find_component(std::u16string_view name) { return index_of(name); }

bool find_gas(std::u16string_view name, GasMixture& out) {
    out = GasMixture{};
    for (const PredefinedMixture& m : predefined_mixtures) {
        if (same_name(m.name, name)) {
            out.name = m.name;
            out.count = m.count;
            out.component_index = m.component_index;
            out.fraction = m.fraction;
            return true;
        }
    }
    const int j = index_of(name);
    if (j < 0) return false;
    out.name = gas_components[j].name;
    out.count = 1;
    out.component_index[0] = j;
    out.fraction[0] = 1.0;
    return true;
}

double component_cp_t(int index, double T) {
    const GasComponent& c = gas_components[index];
    return nasa_cp_r(nasa_set(c, T), temperature_terms(T)) * c.gas_constant / 1000;
}

double component_h_t(int index, double T) {
    const GasComponent& c = gas_components[index];
    const double h_r = nasa_h_r(nasa_set(c, T), temperature_terms(T));
    const double h0_r = nasa_h_r(c.low, temperature_terms(enthalpy_reference_temperature));
    return (h_r - h0_r) * c.gas_constant / 1000;
}

double component_s_t(int index, double T) {
    const GasComponent& c = gas_components[index];
    return nasa_s_r(nasa_set(c, T), temperature_terms(T)) * c.gas_constant / 1000;
}

namespace {

// Index lo of the table interval [t_lo, t_lo+1] that holds t, by bisection; a table
// point other than the last starts the interval to its right.
int ash_interval(double t) {
    int lo = 0;
    int hi = static_cast<int>(ash_table.size()) - 1;
    while (hi - lo != 1) {
        const int mid = (lo + hi) / 2;
        if (t >= ash_table[mid].t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// `inside(a, b)` for t within the table interval [a, b] that holds it; outside the
// table, the end value of c, held constant.
template <class Inside>
double ash_at(double t, Inside inside) {
    const int lo = ash_interval(t);
    const AshPoint& a = ash_table[lo];
    const AshPoint& b = ash_table[lo + 1];
    if (t > b.t) return b.c;
    if (t < a.t) return a.c;
    return inside(a, b);
}

}  // namespace

double ash_cp_t(double t) {
    return ash_at(t, [t](const AshPoint& a, const AshPoint& b) {
        return a.c + (b.c - a.c) * (t - a.t) / (b.t - a.t);
    });
}

// d(c t)/dt = c + t dc/dt with c piecewise linear: the slope of the interval that
// ash_cp_t uses (the right-hand derivative at a table point), zero outside the table.
double ash_true_cp_t(double t) {
    return ash_at(t, [t](const AshPoint& a, const AshPoint& b) {
        const double slope = (b.c - a.c) / (b.t - a.t);
        return a.c + slope * (t - a.t) + slope * t;
    });
}

}  // namespace gas
