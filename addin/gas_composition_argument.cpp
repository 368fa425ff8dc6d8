/*
 * Turns the composition argument of a gas worksheet function into a GasMixture, or raises the
 * catalogue text for a refused one. The mass and volume readers share one private routine and
 * differ only in the basis they pass, which matters for a range alone. A range is coerced to an
 * array, reduced to rows of name and value, and handed to the gas model, which builds the mixture.
 */
#include "addin/gas_composition_argument.h"

#include <cmath>
#include <cstddef>

#include "addin/errors.h"
#include "addin/xl_values.h"

namespace gas {

namespace {

// A cell other than text as a number: numbers as they are, empty cells 0, anything else
// through Excel's coercion (0 when it does not convert).
double cell_number(const XLOPER12& cell) {
    if (cell.xltype == xltypeNum) return cell.val.num;
    if (cell.xltype == xltypeNil) return 0;
    ExcelOwned number;
    XLOPER12 type{};
    type.val.w = xltypeNum;
    type.xltype = xltypeInt;
    Excel12(xlCoerce, &number.value, 2, &cell, &type);
    return number.value.xltype == xltypeNum ? number.value.val.num : 0;
}

GasMixture read_composition(const XLOPER12* argument, Basis basis) {
    if (argument->xltype == xltypeMissing) {
        return default_mixture().mixture;
    }
    CompositionResult result;
    if (argument->xltype == xltypeStr) {
        result = mixture_of_name(xl_text(argument));
    } else {
        ExcelOwned multi;  // released on every path, also when the coercion fails
        check(coerce_to_multi(argument, multi), message::invalid_composition);
        result = mixture_of_rows(read_composition_rows(multi.value), basis);
    }
    // One check serves both the name and the range branch, so a refusal by the gas model surfaces
    // with the message id it chose.
    check(result.ok(), result.message_id);
    return result.mixture;
}

}  // namespace

GasMixture read_mass_composition(const XLOPER12* argument) {
    return read_composition(argument, Basis::mass);
}

GasMixture read_volume_composition(const XLOPER12* argument) {
    return read_composition(argument, Basis::volume);
}

std::vector<CompositionRow> read_composition_rows(const XLOPER12& multi) {
    std::vector<CompositionRow> rows;
    const std::int32_t row_count = multi.val.array.rows;
    const std::int32_t column_count = multi.val.array.columns;
    const XLOPER12* cells = multi.val.array.lparray;
    if (cells == nullptr || row_count <= 0 || column_count <= 0) return rows;
    for (std::size_t r = 0; r < static_cast<std::size_t>(row_count); ++r) {
        CompositionRow row{u"", 0};
        for (std::size_t c = 0; c < static_cast<std::size_t>(column_count); ++c) {
            // Cells lie row by row: with 2 columns, the 0-based row 1, column 1 is cells[3].
            const XLOPER12& cell = cells[r * column_count + c];
            // Later cells overwrite earlier ones, and an empty cell counts as the number 0.
            if (cell.xltype == xltypeStr)
                row.name = xl_text(&cell);
            else
                row.percent = cell_number(cell);
        }
        if (row_counts(row)) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace gas
