// The water worksheet functions give, to the bit, the results recorded on a dense grid of
// arguments (record_worksheet_grid.cpp tells what the grid holds and how it was written):
// the saturation line, the region boundaries, the failures and the NaNs included.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "tests/water/worksheet_table.h"

namespace water {
namespace {

using test::WorksheetFunction;
using test::worksheet_functions;

// One line of a family: the first argument and the second arguments paired with it. For a function
// of one argument x goes unused and y holds the arguments themselves.
struct Row {
    double x;
    std::vector<double> y;
};

// Splits a line at spaces into 64-bit patterns written in hexadecimal without a prefix. An empty
// line gives an empty vector; a number too big for 64 bits throws, as does any other character:
// "0x10" reads 0, then stops at the x.
std::vector<std::uint64_t> hex_numbers(const std::string& line)
{
    std::vector<std::uint64_t> out;
    const char* at = line.data();
    const char* const end = at + line.size();
    while (at < end) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        std::uint64_t v = 0;
        const auto [next, error] = std::from_chars(at, end, v, 16);
        if (error != std::errc{}) {
            throw std::runtime_error("not a hex number in: " + line.substr(0, 80));
        }
        out.push_back(v);
        at = next;
    }
    return out;
}

// Shows the bit pattern, so that -0.0 and 0.0, or two different NaNs, can be told apart in a
// message: 1.0 gives 0x3ff0000000000000. The text takes 18 characters and the terminator, which
// fit in the 24.
std::string hex(double x)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return text;
}

std::string point(const WorksheetFunction& f, double x, double y)
{
    std::ostringstream out;
    out.precision(17);
    if (f.one) {
        out << f.name << "(" << y << " [" << hex(y) << "])";
    } else {
        out << f.name << "(" << x << " [" << hex(x) << "], " << y << " [" << hex(y) << "])";
    }
    return out.str();
}

// Compares one function on its family's rows; reports its first differing point.
void compare(const WorksheetFunction& f, const std::vector<Row>& rows, std::istream& in, int& points)
{
    int differing = 0;
    std::string first;
    std::string line;
    for (const Row& row : rows) {
        ASSERT_TRUE(std::getline(in, line)) << f.name << ": results end early";
        const std::vector<std::uint64_t> recorded = hex_numbers(line);
        // Result k belongs to y[k], so a line must hold exactly one number for each argument of
        // its row.
        ASSERT_EQ(recorded.size(), row.y.size()) << f.name;
        for (std::size_t k = 0; k < recorded.size(); ++k) {
            const double y = row.y[k];
            const double got = f.one ? f.one(y) : f.two(row.x, y);
            ++points;
            // Comparing bits instead of doubles lets a NaN match the same NaN and keeps 0.0 apart
            // from -0.0.
            if (std::bit_cast<std::uint64_t>(got) == recorded[k]) continue;
            if (differing++ == 0) {
                first = point(f, row.x, y) + " = " + hex(got) + ", recorded " +
                        hex(std::bit_cast<double>(recorded[k]));
            }
        }
    }
    EXPECT_EQ(differing, 0) << f.name << ": first at " << first;
}

TEST(WorksheetGrid, ResultsAsRecorded)
{
    std::ifstream in(KALVORA_WORKSHEET_GRID);
    ASSERT_TRUE(in) << "cannot read " << KALVORA_WORKSHEET_GRID;
    std::map<std::string, std::vector<Row>> families;
    std::set<std::string> recorded;
    int points = 0;
    std::string line;
    // A header line decides how the lines after it are read: a family brings its rows of
    // arguments, a function one line of results per row of its family. compare reads those results
    // from the same stream, which leaves the next header for this loop. A family must therefore
    // stand before the functions that use it.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "family") {
            std::size_t count = 0;
            words >> count;
            std::vector<Row>& rows = families[name];
            // The count is tested before getline, so the header after the last row is not
            // swallowed.
            for (std::size_t k = 0; k < count && std::getline(in, line); ++k) {
                const std::vector<std::uint64_t> numbers = hex_numbers(line);
                ASSERT_FALSE(numbers.empty());
                Row row{std::bit_cast<double>(numbers[0]), {}};
                for (std::size_t j = 1; j < numbers.size(); ++j) row.y.push_back(std::bit_cast<double>(numbers[j]));
                rows.push_back(std::move(row));
            }
        } else if (kind == "function") {
            std::string family;
            words >> family;
            ASSERT_TRUE(families.contains(family)) << line;
            const WorksheetFunction* f = nullptr;
            for (const WorksheetFunction& w : worksheet_functions) {
                if (w.name == name) f = &w;
            }
            ASSERT_NE(f, nullptr) << "no worksheet function " << name;
            ASSERT_TRUE(recorded.insert(name).second) << name << " recorded twice";
            compare(*f, families[family], in, points);
        } else {
            FAIL() << "unexpected line: " << line.substr(0, 80);
        }
    }
    // Each recorded name was found in the table and inserted once, so equal sizes mean that no
    // function of the table was left out.
    EXPECT_EQ(recorded.size(), std::size(worksheet_functions));
    // Keeps a grid with few or no arguments from passing for lack of comparisons.
    EXPECT_GT(points, 700000);
}

}  // namespace
}  // namespace water
