// X_Y and Y_X: a gas composition converted between volume and mass percentages and
// written into the active sheet as two columns, names and percentages, starting at
// topLeftCell or, without one, below the calling cell.
#include <span>

#include "addin/errors.h"
#include "addin/worksheet_functions.h"
#include "addin/xl_values.h"
#include "gas/composition.h"
#include "gas/composition_input.h"
#include "medium/automation.h"

namespace {

enum class Conversion { volume_to_mass, mass_to_volume };

// The composition is read and checked in full before anything is written, so a rejected input
// leaves the sheet as it was.
XLOPER12* write_converted_composition(XLOPER12* composition, XLOPER12* topLeftCell, Conversion conversion,
                                      const char16_t* result_text) {
    return worksheet_guard([&]() -> XLOPER12* {
        ExcelOwned caller;
        Excel12(xlfCaller, &caller.value, 0);
        const CellPosition calling = cell_position(caller.value);
        // Default target, one row below the caller: a formula in row 5, column 2 writes from row
        // 6, column 2.
        CellPosition target{calling.row + 1, calling.column};
        // Only an xltypeSRef argument moves the target; an omitted one or another type keeps the
        // default.
        if (topLeftCell != nullptr && topLeftCell->xltype == xltypeSRef) {
            target = cell_position(*topLeftCell);
        }
        check(target.row != 0 && target.column != 0, message::invalid_top_left_cell);

        bool written = false;
        if (conversion == Conversion::volume_to_mass) {
            // The reader has already turned volume into mass fractions, so mixture.fraction is the
            // result; a gas given by name is stored by mass and passes through unchanged.
            const gas::GasMixture mixture = gas::read_volume_composition(composition);
            written = medium::write_composition(target.row, target.column, mixture, mixture.fraction);
        } else {
            const gas::GasMixture mixture = gas::read_mass_composition(composition);
            // Here the mixture keeps its mass fractions, and the volume fractions travel in a
            // separate array with the same slot order.
            const gas::Fractions volume = gas::mass_to_volume(mixture, mixture.fraction);
            written = medium::write_composition(target.row, target.column, mixture, volume);
        }
        check(written, message::automation_error);
        // The function returns just its own name as text; the converted figures go to the target
        // block.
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
