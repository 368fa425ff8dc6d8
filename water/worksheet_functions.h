// The water and steam worksheet functions: plain C++ functions of doubles, the core that
// every front end calls (the add-in exports each under its own name).
// Arguments and results in worksheet units: p [bar], t [C], h [kJ/kg], s, cp, cv [kJ/(kg C)],
// x [-], v [m3/kg], rho [kg/m3], eta [Pa s], nu [m2/s], lam [W/(m C)], sigma [N/m].
// Outside the range of validity each answers water::failure_value; a NaN argument gives a NaN.
// No result is infinite: where a formula would give an infinity, the answer is the failure value.
#pragma once

// The signature of each family, from the table of all worksheet functions: its type-text
// letters read as C++ types. Only the water families (all doubles) are used here; the
// others name types that stay incomplete.
namespace water::signature {

using B = double;
struct Q;
struct U;

#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) using family = result arguments;
#include "resources/worksheet_functions.inc"

}  // namespace water::signature

// water::h_pt(p, t) and the rest, one declaration per row of the table.
namespace water {
#define WATER_FUNCTION(name, family, help) signature::family name;
#include "resources/worksheet_functions.inc"
}  // namespace water
