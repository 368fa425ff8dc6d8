// What makes a gas composition: the rules that turn a name, or rows of (component name,
// percent) on a mass or volume basis, into a mixture of mass fractions. Every front end
// (worksheet argument, script) reads its input into these forms and asks here; a refused
// composition comes back as a catalogue message id with the detail that caused it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gas/components.h"

namespace gas {

// How the percentages of a composition are meant.
enum class Basis { mass, volume };

// One row of a composition: a component name as typed and its content in percent.
struct CompositionRow {
    std::u16string name;
    double percent;
};

// A mixture, or why there is none.
struct CompositionResult {
    GasMixture mixture;       // mass fractions; empty when refused
    int message_id = 0;       // 0 when accepted, else a message::Id (resources/message_ids.h)
    std::u16string name;      // the name that was not found (invalid_gas_name, invalid_component_name)
    double sum = 0;           // the sum of the percentages (sum_not_100), or the offending negative one
    bool ok() const { return message_id == 0; }
};

// Contents closer to zero than this count as empty cells.
inline constexpr double negligible_percent = 2.220446049250313e-14;

// True for a row that takes part in a composition: it has a name and a content that is
// not negligible. Other rows are skipped, as empty cells are.
bool row_counts(const CompositionRow& row);

// The composition when none is given: dry air.
CompositionResult default_mixture();

// A built-in mixture or a single component by name, any letter case; as stored, whatever
// the basis. Refused with message::invalid_gas_name.
CompositionResult mixture_of_name(std::u16string_view name);

// Rows of (name, percent) on `basis`; rows that do not count are skipped. Refused with
// message::invalid_component_name (no rows, or an unknown name: `name`), message::sum_not_100
// (a negative content, or a sum off 100 by 3 or more: `sum`) or message::invalid_composition
// (more rows than components). Volume percentages are converted to mass fractions.
CompositionResult mixture_of_rows(const std::vector<CompositionRow>& rows, Basis basis);

}  // namespace gas
