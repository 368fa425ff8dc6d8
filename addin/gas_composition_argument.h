// Reading a gas composition from a worksheet argument: omitted (dry air), the name of
// a built-in mixture or component, or a range of component names and percentages. The
// rules are the gas model's (gas/composition_rules.h); a refused composition raises
// XLutil::Exception through check with the catalogue's composition error.
#pragma once

#include <string>
#include <vector>

#include "gas/composition_rules.h"
#include "xloper/xloper12.h"

namespace gas {

// The argument read as mass percentages; fractions are the percentages / 100.
GasMixture read_mass_composition(const XLOPER12* argument);

// The argument read as volume percentages; a range's fractions are converted to mass
// fractions (normalised). Built-in mixtures and single components are returned as stored.
GasMixture read_volume_composition(const XLOPER12* argument);

// The rows of a coerced range that have a name and a non-zero value: in each row the
// last text cell gives the name and the last other cell, coerced to a number, the value.
std::vector<CompositionRow> read_composition_rows(const XLOPER12& multi);

}  // namespace gas
