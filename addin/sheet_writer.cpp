#include "addin/sheet_writer.h"

#include "addin/errors.h"

namespace addin {
namespace {

// The sheet's extent, as Excel's grid has it.
constexpr int last_row = 1048576;
constexpr int last_column = 16384;

bool intersect(const CellArea& a, const CellArea& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_column <= b.last_column &&
           b.first_column <= a.last_column;
}

}  // namespace

bool split_sheet_name(const std::u16string& full_name, std::u16string& book, std::u16string& sheet) {
    // A sheet name cannot hold a bracket, so the last one closes the book's name.
    const auto close = full_name.rfind(u']');
    if (full_name.empty() || full_name[0] != u'[' || close == std::u16string::npos || close < 2 ||
        close + 1 == full_name.size()) {
        return false;
    }
    book = full_name.substr(1, close - 1);
    sheet = full_name.substr(close + 1);
    return true;
}

void check_block_placement(const XLOPER12& caller, std::span<const CellArea> areas,
                           std::initializer_list<const XLOPER12*> inputs) {
    const CellPosition calling = cell_position(caller);
    for (const CellArea& area : areas) {
        check(area.first_row >= 1 && area.first_column >= 1 && area.first_row <= area.last_row &&
                  area.first_column <= area.last_column && area.last_row <= last_row &&
                  area.last_column <= last_column,
              message::automation_error);
        check(calling.row == 0 || !intersect(area, {calling.row, calling.column, calling.row, calling.column}),
              message::automation_error);
        for (const XLOPER12* input : inputs) {
            if (input == nullptr || input->xltype != xltypeSRef) {
                continue;
            }
            const XLREF12& r = input->val.sref.ref;
            const CellArea cells{r.rwFirst + 1, r.colFirst + 1, r.rwLast + 1, r.colLast + 1};
            check(!intersect(area, cells), message::automation_error);
        }
    }
}

void open_caller_sheet(const XLOPER12& caller, CallerSheet& target) {
    // Only a cell has a sheet; the C API names it.
    check(caller.xltype == xltypeSRef, message::automation_error);
    std::u16string full_name;
    XLOPER12 answer{};
    if (Excel12(xlSheetNm, &answer, 1, const_cast<XLOPER12*>(&caller)) == xlretSuccess) {
        full_name = xl_text(&answer);
        xl_release(&answer);
    }
    std::u16string book;
    std::u16string sheet;
    check(split_sheet_name(full_name, book, sheet), message::automation_error);

    // The Excel that loaded us owns the main window xlGetHwnd names; the running-object
    // table may hold another instance, or none until Excel first loses the focus.
    answer = XLOPER12{};
    std::intptr_t window = 0;
    if (Excel12(xlGetHwnd, &answer, 0) == xlretSuccess) {
        window = answer.xltype == xltypeInt ? answer.val.w : 0;
        xl_release(&answer);
    }
    if (window == 0 || !connect_excel_window(window, &target.app.pointer)) {
        check(connect_excel(&target.app.pointer), message::automation_error);
    }
    check(get_workbook(target.app.pointer, book, &target.book.pointer), message::automation_error);
    check(get_worksheet(target.book.pointer, sheet, &target.sheet.pointer), message::automation_error);
    check(get_cells(target.sheet.pointer, &target.cells.pointer), message::automation_error);
}

void put_number(const CallerSheet& target, int row, int column, double value) {
    check(put_cell(target.cells.pointer, row, column, CellValue(value).value), message::automation_error);
}

void put_text(const CallerSheet& target, int row, int column, std::u16string_view text) {
    check(put_cell(target.cells.pointer, row, column, CellValue(text).value), message::automation_error);
}

}  // namespace addin
