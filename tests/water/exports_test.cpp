// The built add-in exports every water worksheet function under its name, and the name
// leads to that function: called through the library it answers what the linked function
// answers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tests/water/worksheet_table.h"

namespace water {
namespace {

TEST(Exports, EveryWaterFunctionUnderItsName)
{
    void* library = dlopen(KALVORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const auto& f : test::worksheet_functions) {
        const std::string name(f.name);
        void* symbol = dlsym(library, name.c_str());
        ASSERT_NE(symbol, nullptr) << name << " is not exported";
        const test::Arguments a = test::valid_arguments(f);
        const test::WorksheetFunction exported{
            f.name, f.one ? reinterpret_cast<double (*)(double)>(symbol) : nullptr,
            f.two ? reinterpret_cast<double (*)(double, double)>(symbol) : nullptr};
        EXPECT_EQ(std::bit_cast<std::uint64_t>(test::call(exported, a)),
                  std::bit_cast<std::uint64_t>(test::call(f, a)))
            << name;
    }
    dlclose(library);
}

// The water rows of the table of worksheet functions: each name and whether it takes
// one argument (a pressure or a temperature of the saturation line) or two.
struct WaterRow {
    const char* name;
    bool one_argument;
};
constexpr bool one_argument_family(std::string_view family) { return family == "water_p" || family == "water_t"; }
constexpr WaterRow water_rows[] = {
#define WATER_FUNCTION(name, family, help) {#name, one_argument_family(#family)},
#include "resources/worksheet_functions.inc"
};
static_assert(std::size(water_rows) == 87);

// Every water function, as Excel calls it, answers a finite number or a NaN, never an
// infinity, on a grid of both arguments that holds the infinities, the largest numbers,
// NaN, zero, negative values, the critical point, the saturation line's ends and the
// region boundaries of each kind of argument.
TEST(Exports, EveryWaterFunctionAnswersAFiniteNumberOrNaN)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double extremes[] = {inf, -inf, 1.797e308, -1.797e308, 1e308, -1e308, std::nan(""), 0.0, -0.0, -1.0,
                               -500.0, 1e-300, -1e-300};
    // Pressures [bar], temperatures [C], enthalpies [kJ/kg], entropies [kJ/(kg C)], qualities.
    const double edges[] = {0.00611657, 0.1, 1, 4.5, 22, 100, 165.292, 220.64, 500, 1000, 0.01, 350, 373.946,
                            590, 800, 2000, 2087.5, 2563.6, 3500, 4.41, 5.85, 12, 0.5, 1};
    std::vector<double> grid(std::begin(extremes), std::end(extremes));
    grid.insert(grid.end(), std::begin(edges), std::end(edges));

    void* library = dlopen(KALVORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const WaterRow& row : water_rows) {
        void* symbol = dlsym(library, row.name);
        ASSERT_NE(symbol, nullptr) << row.name << " is not exported";
        const auto one = reinterpret_cast<double (*)(double)>(symbol);
        const auto two = reinterpret_cast<double (*)(double, double)>(symbol);
        int infinite = 0;
        for (const double x : grid) {
            for (const double y : grid) {
                const double got = row.one_argument ? one(x) : two(x, y);
                if (std::isinf(got) && infinite++ < 3) {
                    ADD_FAILURE() << row.name << "(" << x << "; " << y << ") = " << got;
                }
                if (row.one_argument) {
                    break;
                }
            }
        }
        EXPECT_EQ(infinite, 0) << row.name << " answers an infinity this often";
    }
    dlclose(library);
}

}  // namespace
}  // namespace water
