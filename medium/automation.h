// Writing cells of the running Excel's active sheet by late-bound automation: the
// application found in the running-object table, its ActiveSheet, the sheet's Cells
// and Cells.Item(row, column) = value. Interface pointers live for one worksheet-
// function call and are released before it returns.
#pragma once

#include <span>
#include <string_view>

#include "gas/components.h"
#include "platform/com.h"

namespace medium {

// Each returns true exactly when its last automation call succeeded. A holder passed
// by address is released first and left empty on failure.
bool connect_excel(IDispatch** app);
bool get_active_sheet(IDispatch* app, IDispatch** sheet);
bool get_cells(IDispatch* sheet, IDispatch** cells);
// Cells are 1-based, as the object model counts them.
bool put_cell(IDispatch* cells, int row, int column, const VARIANT& value);

// Writes the component names into (row + i, column) and fractions[i] x 100 into
// (row + i, column + 1) for each entry of `composition`. No running Excel: nothing is
// written and the result is true. False at the first failed automation call, or for
// an entry that is not one of the 30 components or has no fraction.
bool write_composition(int row, int column, const gas::GasMixture& composition,
                       std::span<const double> fractions);

// Releases the interface it holds when the scope ends, on every path.
struct DispatchHolder {
    IDispatch* pointer = nullptr;
    DispatchHolder() = default;
    DispatchHolder(const DispatchHolder&) = delete;
    DispatchHolder& operator=(const DispatchHolder&) = delete;
    ~DispatchHolder() {
        if (pointer != nullptr) {
            pointer->Release();
        }
    }
};

// A cell value, cleared when the scope ends. Allocation failures raise std::bad_alloc.
struct CellValue {
    VARIANT value;
    CellValue();
    explicit CellValue(double number);
    explicit CellValue(std::u16string_view text);
    CellValue(const CellValue&) = delete;
    CellValue& operator=(const CellValue&) = delete;
    ~CellValue();
};

// The active sheet's cells of the running Excel, held for one call.
struct ActiveCells {
    DispatchHolder app;
    DispatchHolder sheet;
    DispatchHolder cells;
};

}  // namespace medium
