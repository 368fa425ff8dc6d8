/*
 * Turns a worksheet argument into a GasMixture that holds mass fractions. An omitted argument or a
 * text selects a stored gas; anything else is coerced to an array, reduced to rows of name and
 * content, checked and scaled from percent. The volume reader differs from the mass reader only in
 * a last conversion.
 */
#include "gas/composition_input.h"

#include <cmath>
#include <cstddef>

#include "addin/errors.h"
#include "addin/xl_values.h"
#include "gas/composition.h"

namespace gas {

namespace {

// Contents closer to zero than this are empty cells in effect.
constexpr double negligible_content = 2.220446049250313e-14;

// A cell other than text as a number: numbers as they are, empty cells 0, anything else
// through Excel's coercion (0 when it does not convert).
double cell_number(const XLOPER12& cell) {
    if (cell.xltype == xltypeNum) return cell.val.num;
    if (cell.xltype == xltypeNil) return 0;
    ExcelOwned number;
    // xlCoerce takes the wanted type as an integer operand, so xltypeNum is the value here and
    // xltypeInt the operand's own type.
    XLOPER12 type{};
    type.val.w = xltypeNum;
    type.xltype = xltypeInt;
    Excel12(xlCoerce, &number.value, 2, &cell, &type);
    return number.value.xltype == xltypeNum ? number.value.val.num : 0;
}

enum class Fraction { mass, volume };

GasMixture read_composition(const XLOPER12* argument, Fraction kind) {
    GasMixture mixture;
    // This return and the next skip the conversion at the end, because stored gases hold mass
    // fractions even when the caller reads by volume.
    if (argument->xltype == xltypeMissing) {
        find_gas(u"DryAir", mixture);
        return mixture;
    }
    if (argument->xltype == xltypeStr) {
        check(find_gas(xl_text(argument), mixture), message::invalid_gas_name);
        return mixture;
    }

    ExcelOwned multi;  // released on every path, also when the coercion fails
    check(coerce_to_multi(argument, multi.value), message::invalid_composition);
    const std::vector<CompositionRow> rows = read_composition_rows(multi.value);

    check(!rows.empty(), message::invalid_component_name);
    std::vector<int> indices;
    indices.reserve(rows.size());
    for (const CompositionRow& row : rows) {
        indices.push_back(find_component(row.name));
        check(indices.back() >= 0, message::invalid_component_name);
    }

    double sum = 0;
    for (const CompositionRow& row : rows) {
        // A negative content is refused even if the total is right; NaN fails this comparison too.
        check(row.value >= 0, message::sum_not_100);
        sum += row.value;
    }
    // The limits are exclusive: a total of 97.5 passes, 97 or 103 does not.
    check(std::fabs(sum - 100) < 3, message::sum_not_100);

    // the record holds at most 30 entries; repeated names can yield more rows
    check(rows.size() <= component_count, message::invalid_composition);
    mixture.count = static_cast<std::int32_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        mixture.component_index[i] = indices[i];
        mixture.fraction[i] = rows[i].value / 100;
    }
    // A mass total of 98 stays 0.98 after scaling, while this conversion normalises its result to
    // 1.
    if (kind == Fraction::volume) mixture.fraction = volume_to_mass(mixture, mixture.fraction);
    return mixture;
}

}  // namespace

GasMixture read_mass_composition(const XLOPER12* argument) {
    return read_composition(argument, Fraction::mass);
}

GasMixture read_volume_composition(const XLOPER12* argument) {
    return read_composition(argument, Fraction::volume);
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
            // Cells lie row by row. Column order is free: the last text in a row gives the name
            // and the last other cell the value, an empty one counting as 0.
            const XLOPER12& cell = cells[r * column_count + c];
            if (cell.xltype == xltypeStr)
                row.name = xl_text(&cell);
            else
                row.value = cell_number(cell);
        }
        // The absolute value keeps negative contents in the list, so that the caller's check can
        // refuse them.
        if (!row.name.empty() && std::fabs(row.value) > negligible_content) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace gas
