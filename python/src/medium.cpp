// .cmp files for Python: the reading and the atomic writing of the core, the tables as
// flat arrays that the package shapes and checks.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <string>

#include "medium/cmp_file.h"
#include "text.h"

namespace py = pybind11;

namespace kalvora_python {

// Carries .cmp tables between the core's MediumTables and flat numpy arrays, copying the data in
// both directions so that neither side holds on to the other's memory. Argument conversion and
// array creation run with the GIL held, the core's file work without it. The arrays' lengths are
// not compared with each other here.
void bind_medium(py::module_& m)
{
    m.def("read_cmp", [](const std::u16string& path) -> py::object {
        medium::MediumTables tables;
        bool ok;
        {
            // The inner block ends the release before the result is built: making None, the arrays
            // or the tuple needs the GIL.
            py::gil_scoped_release unlocked;
            ok = medium::read_cmp(path, tables);
        }
        if (!ok) return py::none();
        // Given no base object, array_t copies the values, so the arrays outlive `tables`.
        const auto array = [](const std::vector<double>& v) { return py::array_t<double>(v.size(), v.data()); };
        return py::make_tuple(array(tables.pressures), array(tables.temperatures), array(tables.values));
    }, py::arg("path"), "(pressures, temperatures, values of the five tables in file order), or None when refused.");

    m.def("write_cmp", [](const std::u16string& path, py::array_t<double, py::array::c_style | py::array::forcecast> p,
                          py::array_t<double, py::array::c_style | py::array::forcecast> t,
                          py::array_t<double, py::array::c_style | py::array::forcecast> values) {
        medium::MediumTables tables;
        medium::reset_medium(tables);
        tables.pressures.assign(p.data(), p.data() + p.size());
        tables.temperatures.assign(t.data(), t.data() + t.size());
        tables.values.assign(values.data(), values.data() + values.size());
        // The tables are filled by now, so only C++ data is used below. As a local, this guard is
        // destroyed before the by-value array parameters, whose reference counts may change only
        // with the GIL held.
        py::gil_scoped_release unlocked;
        return medium::write_cmp(path, tables);
    }, py::arg("path"), py::arg("pressures"), py::arg("temperatures"), py::arg("values"),
       "Writes a .cmp file beside the old one and puts it in its place once complete; False on failure.");

    py::list names;
    for (std::u16string_view name : medium::medium_table_names) names.append(utf8(name));
    m.attr("medium_table_names") = names;
}

}  // namespace kalvora_python
