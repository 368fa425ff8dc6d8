/*
 * Turns the loosely typed arguments of a gas worksheet function into a gas mixture and an ash
 * number, and wraps the outcome as a cell value. An argument is tried as one type after another,
 * and a range is flattened into rows of name and percent before the gas rules see it. Both value
 * functions read the composition first and return its error text if it fails; otherwise they
 * calculate and pass the number through the NaN conversion.
 */
#include "calc/gas_arguments.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gas/composition.h"
#include "resources/catalogue.h"
#include "resources/message_ids.h"

namespace calc {

namespace {

using css::uno::Any;
using css::uno::Sequence;

std::u16string to_u16(const OUString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getStr()), static_cast<std::size_t>(text.getLength()));
}

// A cell other than a text as a number, as Excel coerces it: numbers as they are,
// anything else 0.
double cell_number(const Any& cell) {
    double number = 0;
    return (cell >>= number) ? number : 0;
}

Any error_text(int id, Language language) {
    const std::u16string text = catalogue_text(id, language);
    return Any(OUString(reinterpret_cast<const sal_Unicode*>(text.data()), static_cast<sal_Int32>(text.size())));
}

}  // namespace

// Later cells of a row overwrite earlier ones. An empty text resets the percent but keeps the
// name, so a row of a name, 90 and an empty cell ends with that name and 0.
std::vector<gas::CompositionRow> composition_rows(const Sequence<Sequence<Any>>& range) {
    std::vector<gas::CompositionRow> rows;
    for (const Sequence<Any>& cells : range) {
        gas::CompositionRow row{u"", 0};
        for (const Any& cell : cells) {
            OUString text;
            if (cell >>= text) {
                if (!text.isEmpty()) row.name = to_u16(text);  // Calc's empty cell
                else row.percent = 0;
            } else {
                row.percent = cell_number(cell);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

gas::CompositionResult read_composition(const Any& composition, Basis basis) {
    if (!composition.hasValue()) return gas::default_mixture();
    OUString name;
    if (composition >>= name) return gas::mixture_of_name(to_u16(name));
    Sequence<Sequence<Any>> range;
    if (composition >>= range) return gas::mixture_of_rows(composition_rows(range), basis);
    // A number, or one empty cell: a range without a component name.
    return gas::mixture_of_rows({}, basis);
}

double read_ash(const Any& ash) {
    double number = 0;
    if (ash >>= number) return number;
    OUString text;
    if (ash >>= text) {
        const OString ascii = OUStringToOString(text.trim(), RTL_TEXTENCODING_UTF8);
        char* end = nullptr;
        const double value = std::strtod(ascii.getStr(), &end);
        // The whole trimmed text must be a number: " 1.5 " gives 1.5, but "1.5%" stops at the
        // percent sign and gives 0.
        return !ascii.isEmpty() && end != nullptr && *end == '\0' ? value : 0;
    }
    Sequence<Sequence<Any>> range;
    // A reference to one cell arrives as a 1 by 1 range, so its content is read by the same rules;
    // a larger range falls through to 0.
    if ((ash >>= range) && range.getLength() == 1 && range[0].getLength() == 1) return read_ash(range[0][0]);
    return 0;
}

double sheet_number(double x) {
    // The low bits 0x1F7 are 503 in decimal, set in a quiet NaN.
    return std::isfinite(x) ? x : std::bit_cast<double>(std::uint64_t{0x7FF80000000001F7});
}

std::u16string catalogue_text(int id, Language language) {
    // the Linux catalogue is compiled in: no module to name
    std::u16string text =
        resources::catalogue_text(nullptr, static_cast<unsigned>(id), language == Language::russian ? 1049 : 1033);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    return text;
}

Any gas_value(Basis basis, State state, Quantity quantity, double p, double x, const Any& composition,
              const Any& ash_argument, Language language) {
    const gas::CompositionResult read = read_composition(composition, basis);
    if (!read.ok()) return error_text(read.message_id, language);
    // The ash content is read after the composition has passed, and has no error text of its own:
    // unreadable ash simply counts as 0.
    const double ash = read_ash(ash_argument);
    return Any(sheet_number(gas::quantity_of_state(state, quantity, p, x, read.mixture, ash)));
}

Any composition_value(Basis basis, Whole whole, const Any& composition, Language language) {
    const gas::CompositionResult read = read_composition(composition, basis);
    if (!read.ok()) return error_text(read.message_id, language);
    return Any(sheet_number(whole == Whole::M ? gas::mixture_molar_mass(read.mixture)
                                              : gas::mixture_gas_constant(read.mixture)));
}

}  // namespace calc
