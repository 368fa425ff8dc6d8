// Recalculation of the large sheet of the host tests (21,881 water and gas formulas)
// through the host and the Linux add-in, on 1, 2 and one thread per processor: wall
// time per recalculation, the figure the calculation threads are there to shrink; and
// the speed-up of several threads over one.
#include <benchmark/benchmark.h>

#include <chrono>

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "host/host.h"
#include "host/os.h"
#include "host/recalculation.h"
#include "host/sheet_file.h"

namespace {

// The threads of every count benchmarked (1, 2 and one per processor), started before
// the add-in is loaded.
std::map<int, std::unique_ptr<CalculationThreads>>& thread_sets() {
    static std::map<int, std::unique_ptr<CalculationThreads>> sets = [] {
        std::map<int, std::unique_ptr<CalculationThreads>> s;
        for (int count : {1, 2, processor_count()}) {
            s.emplace(count, std::make_unique<CalculationThreads>(count));
        }
        return s;
    }();
    return sets;
}

Host& loaded_host() {
    static Host host;
    if (host.library == nullptr) {
        thread_sets();
        std::string error;
        if (!load_addin(host, KALVORA_ADDIN, error)) {
            throw std::runtime_error(error);
        }
        auto_open(host);
    }
    return host;
}

const Sheet& large_sheet() {
    static const Sheet sheet = [] {
        Sheet s;
        std::ifstream in(KALVORA_LARGE_SHEET, std::ios::binary);
        std::vector<std::string> errors;
        read_sheet(in, s, errors);
        if (!in.eof() || !errors.empty() || s.cells.empty()) {
            throw std::runtime_error("cannot read " KALVORA_LARGE_SHEET);
        }
        return s;
    }();
    return sheet;
}

void recalculation(benchmark::State& state) {
    Host& host = loaded_host();
    CalculationThreads& threads = *thread_sets().at(static_cast<int>(state.range(0)));
    Sheet sheet = large_sheet();
    for (auto _ : state) {
        recalculate(host, sheet, threads);
        benchmark::ClobberMemory();
    }
    state.counters["formulas/s"] = benchmark::Counter(21881.0 * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(recalculation)
    ->ArgName("threads")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& [count, threads] : thread_sets()) {
            b->Arg(count);
        }
    })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The speed-up of N threads over 1. Each iteration recalculates on 1 thread and then on
// N, so that a machine whose speed drifts (a virtual machine sharing its processors)
// slows both alike; the speed-up is the ratio of the summed times.
void speedup(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Host& host = loaded_host();
    CalculationThreads& one = *thread_sets().at(1);
    CalculationThreads& many = *thread_sets().at(static_cast<int>(state.range(0)));
    Sheet sheet = large_sheet();
    Clock::duration on_one{};
    Clock::duration on_many{};
    for (auto _ : state) {
        const auto start = Clock::now();
        recalculate(host, sheet, one);
        const auto middle = Clock::now();
        recalculate(host, sheet, many);
        on_one += middle - start;
        on_many += Clock::now() - middle;
        benchmark::ClobberMemory();
    }
    const auto milliseconds = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["ms_on_1"] = milliseconds(on_one);
    state.counters["ms_on_N"] = milliseconds(on_many);
    state.counters["speedup"] = milliseconds(on_one) / milliseconds(on_many);
}

BENCHMARK(speedup)
    ->ArgName("threads")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& [count, threads] : thread_sets()) {
            if (count > 1) {
                b->Arg(count);
            }
        }
    })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
