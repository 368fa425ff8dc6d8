// Late-bound automation of the Excel that has loaded the add-in: its application, a
// workbook by name, a worksheet of it by name, the sheet's Cells and
// Cells.Item(row, column) = value. Interface pointers live for one worksheet-function
// call and are released before it returns.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com.h"

namespace addin {

// Each returns true exactly when its last automation call succeeded. A holder passed
// by address is released first and left empty on failure.

// The application behind Excel's main window (the handle xlGetHwnd answers), reached
// through the object model that one of its workbook windows offers, and taken only when
// its Hwnd is that main window.
bool connect_excel_window(std::intptr_t main_window, IDispatch** app);
// The application registered in the running-object table: whichever Excel registered
// first, so only a fallback.
bool connect_excel(IDispatch** app);
// app.Workbooks.Item(name) and book.Worksheets.Item(name).
bool get_workbook(IDispatch* app, std::u16string_view name, IDispatch** book);
bool get_worksheet(IDispatch* book, std::u16string_view name, IDispatch** sheet);
bool get_cells(IDispatch* sheet, IDispatch** cells);
// Cells are 1-based, as the object model counts them.
bool put_cell(IDispatch* cells, int row, int column, const VARIANT& value);

struct CellBlock;
// sheet.Range("B2:D4").Value = block, the block's top-left cell at (row, column): the
// whole block in one call.
bool put_range(IDispatch* sheet, int row, int column, const CellBlock& block);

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

// A block of cell values as Range.Value takes it: a rows x columns array of VARIANTs,
// each empty until set, destroyed when the scope ends. Allocation failures raise
// std::bad_alloc.
struct CellBlock {
    CellBlock(int rows, int columns);
    CellBlock(const CellBlock&) = delete;
    CellBlock& operator=(const CellBlock&) = delete;
    ~CellBlock();
    // 0-based within the block.
    void set(int row, int column, const CellValue& value);
    int rows;
    int columns;
    VARIANT value;  // VT_ARRAY | VT_VARIANT
};

}  // namespace addin
