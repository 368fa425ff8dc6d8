// Gas mixtures for Python: the composition rules of the core, and the 30 properties
// of the worksheet evaluated over arrays of states. p [bar], t [°C], h [kJ/kg],
// s [kJ/(kg K)], ash [kg/kg].
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gas/composition.h"
#include "gas/composition_rules.h"
#include "gas/state_properties.h"
#include "parallel.h"
#include "text.h"

namespace py = pybind11;

namespace kalvora_python {

namespace {

using gas::GasMixture;

using gas::Quantity;
using gas::State;

// The quantity's part of a worksheet name, before the state: h of h_ptX.
const std::pair<std::string_view, Quantity> quantities[] = {
    {"t", Quantity::t},     {"h", Quantity::h},   {"rho", Quantity::rho}, {"v", Quantity::v},
    {"cp", Quantity::cp},   {"cv", Quantity::cv}, {"eta", Quantity::eta}, {"nu", Quantity::nu},
    {"lam", Quantity::lam}, {"pr", Quantity::pr}, {"s", Quantity::s},
};

// The state given and the quantity asked of a worksheet name without its basis letter.
std::pair<State, Quantity> parse_property(std::string_view name)
{
    const std::size_t underscore = name.find('_');
    if (underscore != std::string_view::npos) {
        const std::string_view quantity = name.substr(0, underscore);
        const std::string_view state = name.substr(underscore + 1);
        for (const auto& [q, f] : quantities) {
            if (q != quantity) continue;
            if (state == "pt") return {State::pt, f};
            if (state == "ph") return {State::ph, f};
            if (state == "ps") return {State::ps, f};
        }
    }
    throw py::value_error("no gas property " + std::string(name));
}

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The property over arrays of p, the second state variable and the ash, each of n
// elements or of one that stands for all. The temperature is found exactly as the
// worksheet finds it: by enthalpy with the ash, by entropy without.
py::array_t<double> evaluate(const GasMixture& mixture, std::string_view name, const Array& p, const Array& x,
                             const Array& ash)
{
    const auto [state, quantity] = parse_property(name);
    const std::ptrdiff_t n = std::max({p.size(), x.size(), ash.size()});
    for (const Array* a : {&p, &x, &ash})
        if (a->size() != n && a->size() != 1) throw py::value_error("arrays of different lengths");
    py::array_t<double> out(n);
    const double* pp = p.data();
    const double* xx = x.data();
    const double* aa = ash.data();
    const std::ptrdiff_t sp = p.size() == 1 ? 0 : 1, sx = x.size() == 1 ? 0 : 1, sa = ash.size() == 1 ? 0 : 1;
    double* oo = out.mutable_data();
    py::gil_scoped_release unlocked;
    for_each_share(n, [&, state = state, quantity = quantity](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (std::ptrdiff_t i = begin; i < end; ++i) {
            const double pi = pp[i * sp], xi = xx[i * sx], ai = aa[i * sa];
            oo[i] = gas::quantity_of_state(state, quantity, pi, xi, mixture, ai);
        }
    });
    return out;
}

// (mixture or None, message id, the name at fault, the sum at fault)
py::tuple result_tuple(gas::CompositionResult&& result)
{
    py::object mixture = py::none();
    if (result.ok()) mixture = py::cast(std::move(result.mixture));
    return py::make_tuple(mixture, result.message_id, utf8(result.name), result.sum);
}

}  // namespace

void bind_gas(py::module_& m)
{
    py::class_<GasMixture>(m, "Mixture", "A gas mixture as mass fractions, as the core holds it.")
        .def_property_readonly("name", [](const GasMixture& g) { return utf8(g.name); })
        .def("entries", [](const GasMixture& g) {
            py::list out;
            for (int i = 0; i < g.count; ++i)
                out.append(py::make_tuple(utf8(gas::gas_components[g.component_index[i]].name), g.fraction[i]));
            return out;
        }, "(component name, mass fraction) in entry order.")
        .def("volume_fractions", [](const GasMixture& g) {
            const gas::Fractions y = gas::mass_to_volume(g, g.fraction);
            return std::vector<double>(y.begin(), y.begin() + g.count);
        })
        .def("molar_mass", [](const GasMixture& g) { return gas::mixture_molar_mass(g); })
        .def("gas_constant", [](const GasMixture& g) { return gas::mixture_gas_constant(g); })
        .def("evaluate", [](const GasMixture& g, const std::string& name, const Array& p, const Array& x,
                            const Array& ash) { return evaluate(g, name, p, x, ash); });

    m.def("default_mixture", [] { return result_tuple(gas::default_mixture()); });
    m.def("mixture_of_name", [](const std::u16string& name) { return result_tuple(gas::mixture_of_name(name)); });
    m.def("mixture_of_rows", [](const std::vector<std::pair<std::u16string, double>>& rows, bool volume) {
        std::vector<gas::CompositionRow> core_rows;
        core_rows.reserve(rows.size());
        for (const auto& [name, percent] : rows) core_rows.push_back({name, percent});
        return result_tuple(gas::mixture_of_rows(core_rows, volume ? gas::Basis::volume : gas::Basis::mass));
    });
    py::list names;
    for (const gas::GasComponent& c : gas::gas_components) names.append(utf8(c.name));
    m.attr("gas_components") = names;
    py::list mixtures;
    for (const gas::PredefinedMixture& p : gas::predefined_mixtures) mixtures.append(utf8(p.name));
    m.attr("gas_mixtures") = mixtures;
}

}  // namespace kalvora_python
