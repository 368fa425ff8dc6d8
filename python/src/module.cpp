// kalvora._core: the water functions as numpy ufuncs, the table of worksheet functions
// and the message catalogue, for the pure-Python package around it.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "function_table.h"
#include "parallel.h"
#include "resources/catalogue.h"
#include "resources/message_ids.h"
#include "text.h"
#include "water/worksheet_functions.h"

namespace py = pybind11;

namespace kalvora_python {

namespace {

// Builds the Python module at import and serves its calls afterwards. The water rows of the
// function table are paired by position with an array of C++ function pointers, and each pair
// becomes a ufunc whose data pointer leads loop_two or loop_one back to its function. The loops
// divide their elements through for_each_share. Message texts come from a binary search of the
// catalogue, for docstrings and for Python alike. What numpy points to has static storage, and
// numpy's API tables must be loaded before the first ufunc is made.
std::atomic<int> thread_count{1};
// Whether the last water loop ran with the GIL held: numpy lets go of it for loops
// over more than a few hundred elements, and the tests check that it does.
std::atomic<bool> last_loop_held_gil{false};

// The catalogue's text without the line break every stored text ends with, in UTF-8.
std::string catalogue_utf8(const char16_t* text)
{
    std::string out = utf8(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Needs catalogue_entries in ascending order of id, compared as unsigned. The result points into
// the catalogue itself and is null for an unknown id.
const CatalogueEntry* find_message(int id)
{
    const CatalogueEntry* end = catalogue_entries + catalogue_entry_count;
    const CatalogueEntry* found = std::lower_bound(
        catalogue_entries, end, static_cast<unsigned>(id),
        [](const CatalogueEntry& entry, unsigned key) { return entry.id < key; });
    // lower_bound stops at the first id not below the key: with ids 10 and 20, asking for 15 lands
    // on 20, so equality still has to be checked.
    return found != end && found->id == static_cast<unsigned>(id) ? found : nullptr;
}

// One water function behind a ufunc: numpy hands its data pointer to the loop.
struct WaterFunction {
    // The pointer that is set also tells the number of inputs: make_water_ufunc picks the loop,
    // the types and the input count by testing `two`.
    double (*two)(double, double) = nullptr;
    double (*one)(double) = nullptr;
};

template <class R, class... A>
WaterFunction water_function(R (*f)(A...))
{
    WaterFunction w;
    // The branch must be decided at compile time: assigning a one-argument function to `two` would
    // not compile, and if constexpr drops that statement.
    if constexpr (sizeof...(A) == 2) w.two = f;
    if constexpr (sizeof...(A) == 1) w.one = f;
    return w;
}

struct WaterEntry {
    const char* name;
    WaterFunction function;
};

// Generated from the same include as function_rows(), so the water rows stand in the same order in
// both. The ufuncs keep pointers to the `function` members.
const WaterEntry water_entries[] = {
#define WATER_FUNCTION(name, family, help) {#name, water_function(&water::name)},
#include "resources/worksheet_functions.inc"
};

// numpy gives steps in bytes, hence the char pointers: for adjacent doubles the step is 8 and
// element 3 lies at a + 24. A step may also be 0, for a scalar repeated over the other array, or
// negative, for a reversed view.
void loop_two(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data)
{
    // Asked before the work is divided, because PyGILState_Check answers for the thread that calls
    // it. Relaxed order is enough: the flag publishes no other data.
    last_loop_held_gil.store(PyGILState_Check() != 0, std::memory_order_relaxed);
    const auto f = static_cast<const WaterFunction*>(data)->two;
    const npy_intp s0 = steps[0], s1 = steps[1], s2 = steps[2];
    char* a = args[0];
    char* b = args[1];
    char* out = args[2];
    // The pointers and steps are captured by value. A share covers begin up to but not including
    // end, so shares that do not overlap write different outputs and need no lock.
    for_each_share(dimensions[0], [=](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (std::ptrdiff_t i = begin; i < end; ++i)
            *reinterpret_cast<double*>(out + i * s2) =
                f(*reinterpret_cast<const double*>(a + i * s0), *reinterpret_cast<const double*>(b + i * s1));
    });
}

// With a single input, the output moves to args[1] and its step to steps[1].
void loop_one(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data)
{
    last_loop_held_gil.store(PyGILState_Check() != 0, std::memory_order_relaxed);
    const auto f = static_cast<const WaterFunction*>(data)->one;
    const npy_intp s0 = steps[0], s1 = steps[1];
    char* a = args[0];
    char* out = args[1];
    for_each_share(dimensions[0], [=](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (std::ptrdiff_t i = begin; i < end; ++i)
            *reinterpret_cast<double*>(out + i * s1) = f(*reinterpret_cast<const double*>(a + i * s0));
    });
}

// numpy stores the addresses of the loop and type arrays instead of copying them, so they must
// live as long as the ufuncs. All ufuncs with the same number of inputs share them.
PyUFuncGenericFunction loops_two[] = {loop_two};
PyUFuncGenericFunction loops_one[] = {loop_one};
// Input types first, the output type last. Double is the one loop registered, so numpy converts
// other input types to it where its casting rules allow.
char types_two[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
char types_one[] = {NPY_DOUBLE, NPY_DOUBLE};

// numpy keeps pointers to the data and the docstring for the life of the ufunc.
std::deque<void*> loop_data;
// A deque leaves existing elements in place on push_back. A growing vector would move them, and
// with them the characters of short strings that numpy still points to.
std::deque<std::string> docstrings;

// Empty parts are kept: "p;t" gives "p" and "t", "p;" gives "p" and an empty name, and an empty
// text gives one empty name.
std::vector<std::string> split_names(const std::string& names)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = names.find(';', start);
        // For the last name `end` is npos; the huge count that results is cut by substr to what
        // remains.
        out.push_back(names.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// An unknown id gives an empty text, so a gap in the catalogue shortens a docstring but does not
// stop the import.
std::string english(int id)
{
    const CatalogueEntry* entry = find_message(id);
    return entry != nullptr ? catalogue_utf8(entry->english) : std::string();
}

// The help text, then each argument with its unit: what kalvora.help gives too.
std::string water_docstring(const FunctionRow& row)
{
    const std::vector<std::string> names = split_names(english(row.family->argument_names));
    std::string doc = english(row.help) + ".\n\n";
    for (std::size_t k = 0; k < names.size(); ++k) {
        doc += "    " + names[k];
        // The names come from a catalogue text and the helps from the table, so their counts can
        // differ: a name without a help stands alone.
        if (k < row.family->argument_helps.size()) doc += " " + english(row.family->argument_helps[k]);
        doc += "\n";
    }
    return doc;
}

// `entry` must have static storage, since the ufunc keeps the address of its function.
py::object make_water_ufunc(const FunctionRow& row, const WaterEntry& entry)
{
    const bool two = entry.function.two != nullptr;
    loop_data.push_back(const_cast<WaterFunction*>(&entry.function));
    docstrings.push_back(water_docstring(row));
    // One type loop, two or one inputs, one output. PyUFunc_None declares no identity element, so
    // reducing an empty array has no starting value to return.
    PyObject* ufunc = PyUFunc_FromFuncAndData(two ? loops_two : loops_one, &loop_data.back(),
                                              two ? types_two : types_one, 1, two ? 2 : 1, 1, PyUFunc_None,
                                              row.name, docstrings.back().c_str(), 0);
    if (ufunc == nullptr) throw py::error_already_set();
    // The call returned a new reference; stealing takes it over, where borrowing would add a
    // second one and leak the ufunc.
    return py::reinterpret_steal<py::object>(ufunc);
}

const char* subsystem_name(Subsystem s)
{
    switch (s) {
    case Subsystem::water: return "water";
    case Subsystem::gas: return "gas";
    case Subsystem::medium: return "medium";
    }
    return "";
}

}  // namespace

// Atomic because the count may be read while the GIL is released and another thread sets it.
int num_threads() { return thread_count.load(std::memory_order_relaxed); }
// Stores any number as given; the Python binding refuses values below 1 before it calls this.
void set_num_threads(int n) { thread_count.store(n, std::memory_order_relaxed); }

void bind_gas(py::module_& m);
void bind_medium(py::module_& m);

}  // namespace kalvora_python

PYBIND11_MODULE(_core, m)
{
    using namespace kalvora_python;
    // Fills the table of numpy function pointers for this source file, as the next line does for
    // the ufunc functions. Without them, PyUFunc_FromFuncAndData would be called through an unset
    // pointer.
    if (_import_array() < 0) throw py::error_already_set();
    if (_import_umath() < 0) throw py::error_already_set();

    m.attr("__version__") = KALVORA_VERSION;
    m.doc() = "The compiled core of kalvora: water ufuncs, gas mixtures, .cmp files, the catalogue.";

    // Counts water rows only: for rows water, gas, water the entries used are 0 and 1.
    std::size_t water_index = 0;
    py::list water_names;
    for (const FunctionRow& row : function_rows()) {
        if (row.subsystem != Subsystem::water) continue;
        const WaterEntry& entry = water_entries[water_index++];
        // A mismatch would publish one function under another's name, so it fails the import
        // instead.
        if (std::string_view(entry.name) != row.name) throw std::logic_error("water functions out of table order");
        m.attr(row.name) = make_water_ufunc(row, entry);
        water_names.append(row.name);
    }
    m.attr("water_functions") = water_names;

    // (name, subsystem, family, help id, argument names id, argument help ids) per row.
    py::list rows;
    // This pass takes in all three subsystems and hands out message ids, not texts; message()
    // turns an id into its texts.
    for (const FunctionRow& row : function_rows()) {
        py::list helps;
        for (int h : row.family->argument_helps) helps.append(h);
        rows.append(py::make_tuple(row.name, subsystem_name(row.subsystem), row.family->name, row.help,
                                   row.family->argument_names, helps));
    }
    m.attr("function_rows") = rows;

    m.def("message", [](int id) -> py::object {
        const CatalogueEntry* entry = find_message(id);
        if (entry == nullptr) return py::none();
        return py::make_tuple(catalogue_utf8(entry->english), catalogue_utf8(entry->russian));
    }, "The catalogue's (English, Russian) texts of message `id`, or None.");

    // The ids of the errors the package raises, named as in resources/message_ids.h.
    py::dict error_ids;
    // The first pair fixes the element type, with the name as const char*; the bare braces after
    // it convert to that type and could not be deduced alone.
    for (const auto& [name, id] : {std::pair{"cmp_load_error", message::cmp_load_error},
                                   {"invalid_table_name", message::invalid_table_name},
                                   {"invalid_table_value", message::invalid_table_value},
                                   {"invalid_table_format", message::invalid_table_format},
                                   {"invalid_table_pressure", message::invalid_table_pressure},
                                   {"invalid_table_temperature", message::invalid_table_temperature},
                                   {"cmp_save_error", message::cmp_save_error},
                                   {"invalid_composition", message::invalid_composition},
                                   {"invalid_component_name", message::invalid_component_name},
                                   {"sum_not_100", message::sum_not_100},
                                   {"invalid_gas_name", message::invalid_gas_name}}) {
        error_ids[name] = static_cast<int>(id);
    }
    m.attr("error_ids") = error_ids;

    m.def("set_num_threads", [](int n) {
        // Thrown before anything is stored, so a refused number leaves the previous count in
        // force.
        if (n < 1) throw py::value_error("the number of threads must be at least 1");
        kalvora_python::set_num_threads(n);
    }, py::arg("n"), "Split large arrays over n threads (1 by default). Results are the same for every n.");
    m.def("get_num_threads", &kalvora_python::num_threads, "The number of threads large arrays are split over.");
    m.def("_last_loop_held_gil", [] { return last_loop_held_gil.load(); });

    bind_gas(m);
    bind_medium(m);
}
