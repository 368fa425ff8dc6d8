// The water and steam worksheet functions, exported under these names with C linkage.
// Arguments and results in worksheet units: p [bar], t [C], h [kJ/kg], s, cp, cv [kJ/(kg C)],
// x [-], v [m3/kg], rho [kg/m3], eta [Pa s], nu [m2/s], lam [W/(m C)], sigma [N/m].
// Outside the range of validity each answers water::failure_value; a NaN argument gives a NaN.
// No result is infinite: where a formula would give an infinity, the answer is the failure value.
#pragma once

// Declared, in namespace water, from the table of all worksheet functions.
#include "addin/worksheet_functions.h"
