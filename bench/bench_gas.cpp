// ns per call of gas worksheet functions: the composition as a text naming a built-in
// mixture, and as a 10-row range that the host's core, playing Excel, coerces into an
// array (copying the cells, as Excel does) and frees again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "addin/entry_points.h"
#include "addin/worksheet_functions.h"
#include "gas/mixture_properties.h"
#include "host/host.h"

namespace {

XLOPER12 missing() {
    XLOPER12 v{};
    v.xltype = xltypeMissing;
    return v;
}

std::u16string natural_gas_text = std::u16string(1, char16_t(10)) + u"NaturalGas";

XLOPER12 natural_gas() {
    XLOPER12 v{};
    v.xltype = xltypeStr;
    v.val.str = natural_gas_text.data();
    return v;
}

// The host answering this program's calls back, for as long as the program runs.
Host& host() {
    static Host* running = [] {
        auto* h = new Host;
        std::string error;
        if (!load_program_as_addin(*h, u"Kalvora64.xll", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        h->sheet = new Sheet;
        return h;
    }();
    return *running;
}

// Ten components in percent, laid out as a two-column range from A1.
XLOPER12 ten_components() {
    Sheet& sheet = *host().sheet;
    sheet.cells.clear();
    const std::pair<const char16_t*, double> rows[] = {
        {u"N2", 40}, {u"O2", 10}, {u"CO2", 10}, {u"H2O", 10}, {u"Ar", 5},
        {u"CH4", 5}, {u"CO", 5},  {u"H2", 5},   {u"SO2", 5},  {u"NO", 5}};
    for (int r = 0; r < 10; ++r) {
        set_value(sheet, {r + 1, 1}, text_value(rows[r].first));
        set_value(sheet, {r + 1, 2}, number_value(rows[r].second));
    }
    XLOPER12 reference{};
    set_reference_record(reference, *parse_cell_range("A1:B10"));
    return reference;
}

template <class Call>
void run(benchmark::State& state, Call call) {
    for (auto _ : state) {
        XLOPER12* result = call();
        benchmark::DoNotOptimize(result->val.num);
        xlAutoFree12(result);
    }
}

// Each call with the composition that `composition()` makes (for t_phX, at enthalpy h).
void BM_h_ptY(benchmark::State& state, XLOPER12 (*composition)()) {
    XLOPER12 gas = composition(), ash = missing();
    run(state, [&] { return h_ptY(1, 500, &gas, &ash); });
}
void BM_t_phX(benchmark::State& state, XLOPER12 (*composition)(), double h) {
    XLOPER12 gas = composition(), ash = missing();
    run(state, [&] { return t_phX(1, h, &gas, &ash); });
}
void BM_lam_ptY(benchmark::State& state, XLOPER12 (*composition)()) {
    XLOPER12 gas = composition();
    run(state, [&] { return lam_ptY(1, 500, &gas); });
}

BENCHMARK_CAPTURE(BM_h_ptY, NaturalGas, natural_gas);
BENCHMARK_CAPTURE(BM_t_phX, NaturalGas, natural_gas, 1200.0);
BENCHMARK_CAPTURE(BM_lam_ptY, NaturalGas, natural_gas);
BENCHMARK_CAPTURE(BM_h_ptY, TenRange, ten_components);
BENCHMARK_CAPTURE(BM_t_phX, TenRange, ten_components, 600.0);
BENCHMARK_CAPTURE(BM_lam_ptY, TenRange, ten_components);

}  // namespace
