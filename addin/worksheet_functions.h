// The C declarations of the worksheet functions, from resources/worksheet_functions.inc:
// each is exported with C linkage and Excel's calling convention, under its name.
#pragma once

#include "xloper/xloper12.h"

// The signature of each family: its type-text letters read as C types.
namespace worksheet_signature {

using B = double;
using Q = XLOPER12*;
using U = XLOPER12*;

#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) \
    using family = result XLL_CALL arguments;
#include "resources/worksheet_functions.inc"

}  // namespace worksheet_signature

// The water exports, thin wrappers of water::h_pt and the rest (addin/water_exports.cpp).
// Declared inside a namespace with C linkage: the exported names stay the bare names,
// while sig_t does not collide with the signal-handler type of the same name that the C
// library declares at global scope.
namespace water_exports {
#define WATER_FUNCTION(name, family, help) XLL_EXPORT worksheet_signature::family name;
#include "resources/worksheet_functions.inc"
}  // namespace water_exports

#define GAS_FUNCTION(name, family, help) XLL_EXPORT worksheet_signature::family name;
#define MEDIUM_FUNCTION(name, family, help) XLL_EXPORT worksheet_signature::family name;
#include "resources/worksheet_functions.inc"
