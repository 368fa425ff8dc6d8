// ns per element of the plain C++ loop over 10^6 inputs, the yardstick of the Python
// package's ufuncs (bench/bench_python.py runs both): water h_pt, t_ph, tsat_p, and
// NaturalGas's h_pt and t_ph as the worksheet computes them. The inputs are the same
// spread as the Python benchmark's: lo + (hi - lo) ((7919 i) mod n) / n.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gas/components.h"
#include "gas/mixture_properties.h"
#include "water/worksheet_functions.h"

namespace {

constexpr std::int64_t n = 1'000'000;

std::vector<double> spread(double lo, double hi)
{
    std::vector<double> v(n);
    for (std::int64_t i = 0; i < n; ++i) v[i] = lo + (hi - lo) * static_cast<double>((i * 7919) % n) / n;
    return v;
}

template <class F>
void run(benchmark::State& state, const std::vector<double>& a, const std::vector<double>& b, F f)
{
    std::vector<double> out(n);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < n; ++i) out[i] = f(a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

const gas::GasMixture& natural_gas()
{
    static const gas::GasMixture m = [] {
        gas::GasMixture g;
        gas::find_gas(u"NaturalGas", g);
        return g;
    }();
    return m;
}

void loop_h_pt(benchmark::State& s) { run(s, spread(1, 200), spread(20, 600), water::h_pt); }
void loop_t_ph(benchmark::State& s) { run(s, spread(1, 200), spread(100, 3500), water::t_ph); }
void loop_tsat_p(benchmark::State& s)
{
    run(s, spread(0.1, 200), spread(0, 0), [](double p, double) { return water::tsat_p(p); });
}
void loop_gas_h_pt(benchmark::State& s)
{
    run(s, spread(1, 10), spread(0, 1500), [](double, double t) { return gas::mixture_h_t(t, natural_gas(), 0); });
}
void loop_gas_t_ph(benchmark::State& s)
{
    run(s, spread(1, 10), spread(0, 4000), [](double, double h) { return gas::mixture_t_h(h, natural_gas(), 0); });
}

}  // namespace

BENCHMARK(loop_h_pt)->Unit(benchmark::kMillisecond);
BENCHMARK(loop_t_ph)->Unit(benchmark::kMillisecond);
BENCHMARK(loop_tsat_p)->Unit(benchmark::kMillisecond);
BENCHMARK(loop_gas_h_pt)->Unit(benchmark::kMillisecond);
BENCHMARK(loop_gas_t_ph)->Unit(benchmark::kMillisecond);
