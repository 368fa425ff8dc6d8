// Cost of the water worksheet functions, whole calls as Excel makes them. Each "varied" row
// cycles over a grid of 64 inputs inside one region or state kind; the other rows repeat
// one fixed state.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "water/worksheet_functions.h"

namespace {

using namespace water;

struct Row {
    const char* name;
    double (*two)(double, double);
    double (*one)(double);
    double x0, x1, y0, y1;  // inputs vary over [x0, x1] x [y0, y1]; equal ends: a fixed input
};

constexpr Row row(const char* name, double (*f)(double, double), double x0, double x1, double y0, double y1)
{
    return {name, f, nullptr, x0, x1, y0, y1};
}

constexpr Row row(const char* name, double (*f)(double), double x0, double x1)
{
    return {name, nullptr, f, x0, x1, 0, 0};
}

const Row rows[] = {
    // fixed states
    row("h_pt region 1 (10 bar, 100 C)", h_pt, 10, 10, 100, 100),
    row("h_pt region 2 (1 bar, 200 C)", h_pt, 1, 1, 200, 200),
    row("h_pt region 3 (300 bar, 400 C)", h_pt, 300, 300, 400, 400),
    row("h_pt region 5 (200 bar, 1000 C)", h_pt, 200, 200, 1000, 1000),
    row("t_ph region 1 (30 bar, 500 kJ/kg)", t_ph, 30, 30, 500, 500),
    row("t_ph region 2 (50 bar, 3500 kJ/kg)", t_ph, 50, 50, 3500, 3500),
    row("tsat_p (10 bar)", tsat_p, 10, 10),
    row("psat_t (226.85 C)", psat_t, 226.85, 226.85),
    row("eta_pt (10 bar, 100 C)", eta_pt, 10, 10, 100, 100),
    row("lam_pt (10 bar, 100 C)", lam_pt, 10, 10, 100, 100),
    row("sig_t (100 C)", sig_t, 100, 100),
    // by pressure and temperature
    row("h_pt region 1 varied", h_pt, 100, 1000, 5, 300),
    row("h_pt region 2 varied", h_pt, 0.1, 10, 200, 700),
    row("h_pt region 3 varied", h_pt, 250, 1000, 355, 400),
    row("h_pt region 5 varied", h_pt, 1, 500, 850, 1950),
    row("eta_pt region 3 varied", eta_pt, 250, 1000, 355, 400),
    row("lam_pt region 3 varied", lam_pt, 250, 1000, 355, 400),
    row("pr_pt region 3 varied", pr_pt, 250, 1000, 355, 400),
    row("eta_pt region 1 varied", eta_pt, 100, 1000, 5, 300),
    row("lam_pt region 1 varied", lam_pt, 100, 1000, 5, 300),
    // by pressure and enthalpy
    row("t_ph region 1 varied", t_ph, 10, 1000, 100, 700),
    row("t_ph region 2 varied", t_ph, 1, 100, 3000, 3800),
    row("t_ph region 3 varied", t_ph, 250, 1000, 1800, 2200),
    row("t_ph region 5 varied", t_ph, 1, 500, 4200, 6500),
    row("v_ph two-phase below 165.29 bar", v_ph, 10, 150, 1700, 2500),
    row("v_ph two-phase above 165.29 bar", v_ph, 170, 210, 1900, 2300),
    row("nu_ph two-phase below 165.29 bar", nu_ph, 10, 150, 1700, 2500),
    // by pressure and entropy
    row("t_ps region 1 varied", t_ps, 10, 1000, 0.5, 3),
    row("t_ps region 2 varied", t_ps, 1, 100, 7, 8),
    row("h_ps region 3 varied", h_ps, 250, 1000, 3.9, 4.3),
    row("cp_ps two-phase below 165.29 bar", cp_ps, 10, 150, 4, 5),
    // by pressure and quality
    row("h_px varied", h_px, 10, 200, 0, 1),
    row("t_px varied", t_px, 10, 200, 0, 1),
    row("v_px below 165.29 bar", v_px, 10, 150, 0.1, 0.9),
    // saturation line
    row("tsat_p varied", tsat_p, 0.1, 220),
    row("psat_t varied", psat_t, 1, 370),
    row("h1_p below 165.29 bar", h1_p, 0.1, 165),
    row("h1_p above 165.29 bar", h1_p, 165.29, 220),
    row("v1_p below 165.29 bar", v1_p, 0.1, 165),
    row("v1_p above 165.29 bar", v1_p, 165.29, 220),
    row("cp2_p above 165.29 bar", cp2_p, 165.29, 220),
    row("h1_t varied", h1_t, 1, 370),
    row("v2_t varied", v2_t, 1, 370),
    row("eta1_p above 165.29 bar", eta1_p, 165.29, 220),
    row("sig_t varied", sig_t, 1, 370),
};

// The inputs cycle over 64 points: an 8 x 8 grid, or 64 on a line for one argument.
void run(benchmark::State& state, const Row& r)
{
    std::vector<double> xs(64), ys(64);
    for (int k = 0; k < 64; ++k) {
        if (r.one) {
            xs[k] = r.x0 + (r.x1 - r.x0) * k / 63.0;
        } else {
            xs[k] = r.x0 + (r.x1 - r.x0) * (k / 8) / 7.0;
            ys[k] = r.y0 + (r.y1 - r.y0) * (k % 8) / 7.0;
        }
    }
    for (int k = 0; k < 64; ++k) {
        const double got = r.one ? r.one(xs[k]) : r.two(xs[k], ys[k]);
        if (std::isnan(got)) {
            state.SkipWithError(("no value at input " + std::to_string(k)).c_str());
            return;
        }
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const double got = r.one ? r.one(xs[k]) : r.two(xs[k], ys[k]);
        benchmark::DoNotOptimize(got);
        k = (k + 1) & 63;
    }
}

const bool registered = [] {
    for (const Row& r : rows) {
        benchmark::RegisterBenchmark(r.name, run, r);
    }
    return true;
}();

}  // namespace
