// X_Y and Y_X: a gas composition converted between volume and mass percentages and
// written as two columns, names and percentages, starting at topLeftCell (on its own
// sheet) or, without one, below the calling cell.
#include <span>

#include "addin/errors.h"
#include "addin/sheet_writer.h"
#include "addin/worksheet_functions.h"
#include "addin/xl_values.h"
#include "gas/composition.h"
#include "addin/gas_composition_argument.h"

namespace {

enum class Conversion { volume_to_mass, mass_to_volume };

// The names in the first column, fractions x 100 in the second, one row per entry.
void write_composition(const XLOPER12& caller, const XLOPER12* input, const addin::BlockTarget& where,
                       const gas::GasMixture& mixture, std::span<const double> fractions) {
    const CellPosition target = where.top_left;
    // All checks come before the first write, so a refused mixture or position leaves the sheet
    // untouched. The count bounds the loops below as well as the reads from component_index and
    // fractions.
    check(mixture.count >= 0 && mixture.count <= gas::component_count &&
              fractions.size() >= static_cast<std::size_t>(mixture.count),
          message::automation_error);
    for (int i = 0; i < mixture.count; ++i) {
        const int index = mixture.component_index[static_cast<std::size_t>(i)];
        // The index is cast to an unsigned type and used on gas_components below, where a negative
        // one would become a huge offset.
        check(index >= 0 && index < gas::component_count, message::automation_error);
    }
    // With no entries the area would end one row above its start, so there is nothing to place.
    // For 3 entries at row 5, column 2 it spans rows 5 to 7 and columns 2 to 3.
    if (mixture.count > 0) {
        const addin::CellArea block[] = {
            {target.row, target.column, target.row + mixture.count - 1, target.column + 1}};
        addin::check_block_placement(caller, where, block, {input});
    }
    addin::CallerSheet sheet;
    addin::open_target_sheet(where, sheet);
    for (int i = 0; i < mixture.count; ++i) {
        const auto index = static_cast<std::size_t>(mixture.component_index[static_cast<std::size_t>(i)]);
        addin::put_text(sheet, target.row + i, target.column, gas::gas_components[index].name);
        addin::put_number(sheet, target.row + i, target.column + 1, fractions[static_cast<std::size_t>(i)] * 100);
    }
}

XLOPER12* write_converted_composition(XLOPER12* composition, XLOPER12* topLeftCell, Conversion conversion,
                                      const char16_t* result_text) {
    return worksheet_guard([&]() -> XLOPER12* {
        // Holds Excel's answer until the lambda ends, because both the target and the placement
        // check read the caller from it.
        ExcelOwned caller;
        Excel12(xlfCaller, &caller.value, 0);
        const addin::BlockTarget target = addin::block_target(caller.value, topLeftCell, 1);

        if (conversion == Conversion::volume_to_mass) {
            // The volume reader already delivers mass fractions, so they are written as they
            // stand; the other branch has to convert explicitly.
            const gas::GasMixture mixture = gas::read_volume_composition(composition);
            write_composition(caller.value, composition, target, mixture, mixture.fraction);
        } else {
            const gas::GasMixture mixture = gas::read_mass_composition(composition);
            const gas::Fractions volume = gas::mass_to_volume(mixture, mixture.fraction);
            write_composition(caller.value, composition, target, mixture, volume);
        }
        // On success the calling cell shows the function's own name; the composition itself is in
        // the written block.
        return make_text_result(result_text);
    });
}

}  // namespace

XLL_EXPORT XLOPER12* XLL_CALL X_Y(XLOPER12* volumeComposition, XLOPER12* topLeftCell) {
    return write_converted_composition(volumeComposition, topLeftCell, Conversion::volume_to_mass, u"X_Y");
}

XLL_EXPORT XLOPER12* XLL_CALL Y_X(XLOPER12* massComposition, XLOPER12* topLeftCell) {
    return write_converted_composition(massComposition, topLeftCell, Conversion::mass_to_volume, u"Y_X");
}
