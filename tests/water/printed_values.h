// Checks results against values as they are printed, to the last digit given: a printed
// value is met when the result lies within half a unit of its last digit.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "water/constants.h"

namespace water::test {

// Half a unit of the last printed digit of a decimal text such as "762.682844" or
// "1.50484927e-4".
inline double half_unit_of_last_digit(std::string_view text)
{
    const auto e = text.find_first_of("eE");
    const int exponent = e == std::string_view::npos ? 0 : std::stoi(std::string(text.substr(e + 1)));
    const std::string_view mantissa = text.substr(0, e);
    const auto dot = mantissa.find('.');
    const int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

inline std::string text_of(double x)
{
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

inline bool is_failure_value(double x)
{
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(failure_value);
}

// A call of a function of one or two arguments, and one with its printed value.
struct Call1 {
    const char* name;
    double (*f)(double);
    double x;
};

struct Call2 {
    const char* name;
    double (*f)(double, double);
    double x, y;
};

struct Printed1 {
    Call1 call;
    const char* expected;
};

struct Printed2 {
    Call2 call;
    const char* expected;
};

inline double value_of(const Call1& c) { return c.f(c.x); }
inline double value_of(const Call2& c) { return c.f(c.x, c.y); }

inline std::string call_text(const Call1& c)
{
    return std::string(c.name) + "(" + text_of(c.x) + ")";
}

inline std::string call_text(const Call2& c)
{
    return std::string(c.name) + "(" + text_of(c.x) + ", " + text_of(c.y) + ")";
}

template <class Case>
void expect_printed(std::span<const Case> cases)
{
    for (const Case& c : cases) {
        const double got = value_of(c.call);
        const double want = std::stod(c.expected);
        EXPECT_LE(std::fabs(got - want), half_unit_of_last_digit(c.expected))
            << call_text(c.call) << " = " << text_of(got) << ", printed " << c.expected;
    }
}

// Calls whose answer is the failure value, bit for bit.
template <class Call>
void expect_failure(std::span<const Call> calls)
{
    for (const Call& c : calls) {
        const double got = value_of(c);
        EXPECT_TRUE(is_failure_value(got)) << call_text(c) << " = " << text_of(got);
    }
}

}  // namespace water::test
