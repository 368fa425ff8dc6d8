// The gas worksheet functions as Calc calls them: the composition and the ash content
// arrive as `any` (nothing when omitted, a number, a text, or a range as rows of cells,
// empty cells as empty texts); a result is a number, NaN for a failure (#NUM! in the
// cell), or the catalogue's text of a composition error in the office's language.
#pragma once

#include "calc/uno.h"

#include <string>
#include <vector>

#include "gas/components.h"
#include "gas/composition_rules.h"
#include "gas/state_properties.h"

namespace calc {

using gas::Basis;
using gas::Quantity;
using gas::State;
enum class Whole { M, R };
enum class Language { english, russian };

// The rows of a range as the gas rules take them: in each row the last text gives the
// name and the last other cell the content, as in Excel; empty cells (empty texts in
// Calc) count as empty.
std::vector<gas::CompositionRow> composition_rows(const css::uno::Sequence<css::uno::Sequence<css::uno::Any>>& range);

// The mixture of a composition argument by the gas rules: omitted, a name, or a range.
gas::CompositionResult read_composition(const css::uno::Any& composition, Basis basis);

// The ash content: omitted or not a number reads as 0, a text holding a number as that number.
double read_ash(const css::uno::Any& ash);

// A result for the cell: a number as it is; NaN or an infinity (a failure) as the value
// that Calc shows as #NUM! (a NaN carrying its error code 503, which a plain NaN does not).
double sheet_number(double x);

// A catalogue text without its line break.
std::u16string catalogue_text(int id, Language language);

css::uno::Any gas_value(Basis basis, State state, Quantity quantity, double p, double x,
                        const css::uno::Any& composition, const css::uno::Any& ash, Language language);
css::uno::Any composition_value(Basis basis, Whole whole, const css::uno::Any& composition, Language language);

}  // namespace calc
