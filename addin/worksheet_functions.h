// The C declarations of the worksheet functions, from addin/worksheet_functions.inc:
// each is exported with C linkage and Excel's calling convention, under its name.
#pragma once

#include "addin/xloper12.h"

// The signature of each family: its type-text letters read as C types.
namespace worksheet_signature {

using B = double;
using Q = XLOPER12*;
using U = XLOPER12*;

#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) \
    using family = result XLL_CALL arguments;
#include "addin/worksheet_functions.inc"

}  // namespace worksheet_signature

// Declared inside the namespace with C linkage: the exported names stay the bare names,
// while sig_t does not collide with the signal-handler type of the same name that the C
// library declares at global scope.
namespace water {
#define WATER_FUNCTION(name, family, help) XLL_EXPORT worksheet_signature::family name;
#include "addin/worksheet_functions.inc"
}  // namespace water

#define GAS_FUNCTION(name, family, help) XLL_EXPORT worksheet_signature::family name;
#define MEDIUM_FUNCTION(name, family, help) XLL_EXPORT worksheet_signature::family name;
#include "addin/worksheet_functions.inc"
