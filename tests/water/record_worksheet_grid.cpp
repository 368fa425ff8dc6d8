// Records the 87 water worksheet functions on a dense grid of arguments, as the exact bits
// of every argument and result, for worksheet_grid_test to hold later builds to:
//
//   build/linux/tests/water/record_worksheet_grid > worksheet_grid.txt
//   cmake -E tar cJf tests/water/worksheet_grid.tar.xz worksheet_grid.txt
//
// Record again only when results are meant to change. The grid is an even spread over and
// beyond the range of each family, with the places where the formulation switches added:
// the saturation line and a band around it, the B23 line, the 623.15 K, 1073.15 K and
// 2273.15 K isotherms, 4, 16.529, 22.064, 50 and 100 MPa, the critical point, the limits
// of the saturated states, the shortcuts of the region decision, the 3a/3b boundaries,
// each with its neighbouring doubles; and NaN (three payloads), infinities, zero of
// either sign and huge values.
//
// File: a block per family of arguments, then a line per function.
//   family NAME ROWS           followed by ROWS lines: x y1 y2 ... yn
//   function NAME FAMILY       followed by ROWS lines: f(x, y1) ... f(x, yn)
// One-argument families have one row whose x is 0 and whose y are the arguments.
// Every number is the 16 hex digits of its IEEE double.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "tests/water/worksheet_table.h"
#include "water/boundaries.h"
#include "water/region3.h"

namespace {

using namespace water;
using test::WorksheetFunction;
using test::worksheet_functions;

using Values = std::vector<double>;

constexpr double inf = std::numeric_limits<double>::infinity();

const Values unusual = {
    std::numeric_limits<double>::quiet_NaN(),
    std::bit_cast<double>(std::uint64_t{0xFFF8000000000000}),  // the NaN of 0/0
    std::bit_cast<double>(std::uint64_t{0x7FFFFFFFFFFFFFFF}),  // the failure value
    inf, -inf, 0.0, -0.0, 1e300, -1e300, 5e-324,
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// n points from a to b, evenly or (geometric) evenly in the logarithm.
void spread(Values& out, double a, double b, int n, bool geometric = false)
{
    for (int k = 0; k < n; ++k) {
        const double f = static_cast<double>(k) / (n - 1);
        out.push_back(geometric ? a * std::pow(b / a, f) : a + (b - a) * f);
    }
}

// x and the doubles on either side of it.
void around(Values& out, double x)
{
    out.push_back(std::nextafter(x, -inf));
    out.push_back(x);
    out.push_back(std::nextafter(x, inf));
}

// Sorted by bits, duplicates (to the bit) removed: -0.0 and the NaNs stay apart.
Values distinct(Values v)
{
    std::sort(v.begin(), v.end(), [](double a, double b) { return bits(a) < bits(b); });
    v.erase(std::unique(v.begin(), v.end(), [](double a, double b) { return bits(a) == bits(b); }), v.end());
    return v;
}

double celsius(double T) { return T - 273.15; }

// Pressures [bar] of the two-argument families.
Values pressures()
{
    Values p = unusual;
    spread(p, 0.004, 1100, 40, true);
    spread(p, 150, 230, 12);
    for (const double x : {psat_t(0), 0.006, 0.01, 1.01325, 40.0, 165.29, psat_t(350), 220.64, 500.0,
                           1000.0}) {
        around(p, x);
    }
    for (const double x : {-1.0, 0.0061, 0.1, 1.0, 10.0, 100.0, 165.3, 200.0, 220.0, 220.65, 250.0, 300.0,
                           400.0, 500.0000004, 500.000001, 700.0, 1000.0001, 1100.0}) {
        p.push_back(x);
    }
    // saturation pressures, and 0.9e-4 and 1e-4 bar off them: inside and at the edge of the
    // band in which a (p, T) point counts as saturated
    for (const double t : {0.01, 50.0, 100.0, 200.0, 300.0, 350.0, 360.0, 373.0, 373.9}) {
        const double ps = psat_t(t);
        for (const double d : {0.0, 0.9e-4, -0.9e-4, 1e-4, -1e-4}) p.push_back(ps + d);
    }
    return distinct(p);
}

// Temperatures [C] by (p, T) at pressure pb [bar].
Values temperatures(double pb)
{
    Values t = unusual;
    spread(t, -5, 2010, 60);
    spread(t, 340, 600, 40);
    for (const double x : {0.0, 350.0, 373.946, 590.0, 800.0, 2000.0}) around(t, x);
    for (const double x : {-0.01, 0.01, 100.0, 350.0001, 400.0, 1000.0, 2000.01, -273.15}) t.push_back(x);
    const double ts = tsat_p(pb);
    if (!std::isnan(ts)) {
        around(t, ts);
        t.push_back(ts + 1e-6);
        t.push_back(ts - 1e-6);
    }
    const double p = pb * 0.1;
    if (p >= 16.5291643 && p <= 100) around(t, celsius(b23_t_p(p)));
    return distinct(t);
}

// h (or s) of the state at pb [bar] and t [C], where there is one.
void state_value(Values& out, double (*f)(double, double), double pb, double t)
{
    const double y = f(pb, t);
    if (!std::isnan(y)) around(out, y);
}

// The boundaries in enthalpy or entropy at pressure pb [bar]: saturated liquid and vapour,
// 0 C, 623.15 K, B23, 800 C, 2000 C.
void boundaries(Values& out, double pb, double (*saturated1)(double), double (*saturated2)(double),
                double (*f_pt)(double, double))
{
    const double y1 = saturated1(pb), y2 = saturated2(pb);
    if (!std::isnan(y1)) {
        around(out, y1);
        around(out, y2);
        spread(out, y1, y2, 7);
    }
    for (const double t : {0.0, 350.0, 800.0, 2000.0}) state_value(out, f_pt, pb, t);
    const double p = pb * 0.1;
    if (p >= 16.5291643 && p <= 100) {
        state_value(out, f_pt, pb, celsius(b23_t_p(p)));
        state_value(out, f_pt, pb, celsius(b23_t_p(p)) + 1e-3);
    }
}

Values enthalpies(double pb)
{
    Values h = unusual;
    spread(h, -100, 7500, 64);
    // the bounds of the region decision, the critical enthalpy
    for (const double x : {95.39, 100.0, 1670.86, 1671.0, 2087.5459, 2803.29, 2804.0, 4080.0, 4084.13}) around(h, x);
    boundaries(h, pb, h1_p, h2_p, h_pt);
    const double p = pb * 0.1;
    if (p >= 16.529 && p <= 100) around(h, b3ab_h_p(p));
    return distinct(h);
}

Values entropies(double pb)
{
    Values s = unusual;
    spread(s, -0.5, 13, 64);
    // the bounds of the region decision, the critical entropy (3a/3b), the 2b/2c division
    for (const double x : {0.0005, 0.001, 3.7783, 3.779, 9.1558, 9.156, 7.1537, 7.15, 4.41202148223476, 5.85}) {
        around(s, x);
    }
    boundaries(s, pb, s1_p, s2_p, s_pt);
    return distinct(s);
}

Values qualities(double)
{
    Values x = unusual;
    spread(x, -0.5, 1.5, 41);
    for (const double q : {0.0, 0.5, 1.0}) around(x, q);
    x.push_back(1e-9);
    x.push_back(1 - 1e-9);
    return distinct(x);
}

// Saturation line by pressure [bar] and by temperature [C].
Values line_pressures()
{
    Values p = unusual;
    spread(p, 0.004, 230, 1500, true);
    spread(p, 160, 221, 400);
    for (const double x : {psat_t(0), 0.006, 0.0061, 165.29, psat_t(350), 165.3, 220.64, 220.6400001}) {
        around(p, x);
    }
    return distinct(p);
}

Values line_temperatures()
{
    Values t = unusual;
    spread(t, -1, 375, 1300);
    spread(t, 340, 374, 300);
    for (const double x : {0.0, 100.0, 350.0, 373.946, 373.947}) around(t, x);
    t.push_back(-0.01);
    return distinct(t);
}

struct Row {
    double x;
    Values y;
};

struct Family {
    const char* name;
    std::vector<Row> rows;
};

Family two_argument_family(const char* name, Values (*second)(double))
{
    Family f{name, {}};
    for (const double p : pressures()) f.rows.push_back({p, second(p)});
    return f;
}

void print(double x) { std::printf(" %016" PRIx64, bits(x)); }

void print_family(const Family& f)
{
    std::printf("family %s %zu\n", f.name, f.rows.size());
    for (const Row& r : f.rows) {
        std::printf("%016" PRIx64, bits(r.x));
        for (const double y : r.y) print(y);
        std::printf("\n");
    }
}

// The family of a function by the end of its name.
const Family& family_of(const WorksheetFunction& w, const std::vector<Family>& families)
{
    const std::string_view ends[] = {"_pt", "_ph", "_ps", "_px", "_p", "_t"};
    for (std::size_t k = 0; k < std::size(ends); ++k) {
        if (w.name.ends_with(ends[k])) return families[k];
    }
    std::abort();
}

}  // namespace

int main()
{
    const std::vector<Family> families = {
        two_argument_family("pt", temperatures),
        two_argument_family("ph", enthalpies),
        two_argument_family("ps", entropies),
        two_argument_family("px", qualities),
        {"p", {{0.0, line_pressures()}}},
        {"t", {{0.0, line_temperatures()}}},
    };
    for (const Family& f : families) print_family(f);
    for (const WorksheetFunction& w : worksheet_functions) {
        const Family& f = family_of(w, families);
        std::printf("function %.*s %s\n", static_cast<int>(w.name.size()), w.name.data(), f.name);
        for (const Row& r : f.rows) {
            bool first = true;
            for (const double y : r.y) {
                const double result = w.one ? w.one(y) : w.two(r.x, y);
                std::printf(first ? "%016" PRIx64 : " %016" PRIx64, bits(result));
                first = false;
            }
            std::printf("\n");
        }
    }
    return 0;
}
