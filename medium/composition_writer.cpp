// A gas composition written into the sheet as two columns: component names and
// percentages.
#include "medium/automation.h"

namespace medium {

// Walks application, sheet and cells in turn, then writes one row per component. Rows written
// before a failure stay in the sheet, as nothing is rolled back.
bool write_composition(int row, int column, const gas::GasMixture& composition,
                       std::span<const double> fractions) {
    ActiveCells excel;
    // This comes before the checks on the composition, so without a running Excel even an invalid
    // composition gives true.
    if (!connect_excel(&excel.app.pointer)) {
        return true;
    }
    if (!get_active_sheet(excel.app.pointer, &excel.sheet.pointer) ||
        !get_cells(excel.sheet.pointer, &excel.cells.pointer)) {
        return false;
    }
    if (composition.count < 0 || composition.count > gas::component_count) {
        return false;
    }
    for (int i = 0; i < composition.count; ++i) {
        const int index = composition.component_index[static_cast<std::size_t>(i)];
        // The index is checked before it selects from the component table. Surplus fractions are
        // ignored.
        if (index < 0 || index >= gas::component_count || static_cast<std::size_t>(i) >= fractions.size()) {
            return false;
        }
        const CellValue name(gas::gas_components[static_cast<std::size_t>(index)].name);
        if (!put_cell(excel.cells.pointer, row + i, column, name.value)) {
            return false;
        }
        // A fraction of 0.25 for entry i = 2 with row = 5 puts 25 into row 7, right of the name.
        const CellValue percent(fractions[static_cast<std::size_t>(i)] * 100);
        if (!put_cell(excel.cells.pointer, row + i, column + 1, percent.value)) {
            return false;
        }
    }
    return true;
}

}  // namespace medium
