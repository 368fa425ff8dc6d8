// The worksheet functions as the Python module sees them: read from the one table of
// worksheet functions through the preprocessor, so that a function added there appears
// in Python with its help text and argument names without a second list.
#pragma once

#include <cstddef>
#include <span>

namespace kalvora_python {

// What the functions of one family share: their argument names (one catalogue message,
// the names separated by ';') and one help message per argument (a unit or a meaning).
struct Family {
    const char* name;
    int argument_names;
    std::span<const int> argument_helps;
};

enum class Subsystem { water, gas, medium };

struct FunctionRow {
    const char* name;
    Subsystem subsystem;
    const Family* family;
    int help;
};

std::span<const FunctionRow> function_rows();

}  // namespace kalvora_python
