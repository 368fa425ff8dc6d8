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

// The full name of a reference's sheet, "[Book1.xlsx]Sheet2"; "" when Excel names none.
std::u16string sheet_name(const XLOPER12& reference) {
    if (reference.xltype != xltypeSRef && reference.xltype != xltypeRef) {
        return {};
    }
    ExcelOwned answer;
    if (Excel12(xlSheetNm, &answer.value, 1, const_cast<XLOPER12*>(&reference)) != xlretSuccess) {
        answer.filled = false;
        return {};
    }
    return xl_text(&answer.value);
}

// Excel compares the names of books and sheets without regard to letter case.
bool same_sheet_name(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Whether the reference lies on the target's sheet; when a name cannot be had, it
// may, and the block is checked against it.
bool on_target_sheet(const BlockTarget& target, const std::u16string& target_name, const XLOPER12& reference) {
    if (target.on_calling_sheet && reference.xltype == xltypeSRef) {
        return true;
    }
    const std::u16string name = sheet_name(reference);
    return target_name.empty() || name.empty() || same_sheet_name(name, target_name);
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

BlockTarget block_target(const XLOPER12& caller, const XLOPER12* top_left, int rows_below) {
    if (top_left != nullptr && (top_left->xltype == xltypeSRef || top_left->xltype == xltypeRef)) {
        // A union of areas has no one top-left cell: writing below one of them would
        // be a guess.
        check(reference_areas(*top_left).size() == 1, message::automation_error);
        const CellPosition cell = cell_position(*top_left);
        check(cell.row != 0 && cell.column != 0, message::invalid_top_left_cell);
        // A reference of the calling sheet is on the calling cell's sheet (none outside a
        // cell); any other names its own.
        if (top_left->xltype == xltypeSRef) {
            return {&caller, cell, true};
        }
        return {top_left, cell, false};
    }
    // A reference that could not be made (#REF!) is a target still, but none to be had.
    check(top_left == nullptr || top_left->xltype != xltypeErr, message::automation_error);
    const CellPosition calling = cell_position(caller);
    check(calling.row != 0 && calling.column != 0, message::invalid_top_left_cell);
    return {&caller, {calling.row + rows_below, calling.column}, true};
}

void check_block_placement(const XLOPER12& caller, const BlockTarget& target, std::span<const CellArea> areas,
                           std::initializer_list<const XLOPER12*> inputs) {
    for (const CellArea& area : areas) {
        check(area.first_row >= 1 && area.first_column >= 1 && area.first_row <= area.last_row &&
                  area.first_column <= area.last_column && area.last_row <= last_row &&
                  area.last_column <= last_column,
              message::automation_error);
    }
    const std::u16string target_name = target.on_calling_sheet ? std::u16string() : sheet_name(*target.sheet_of);
    const auto refuse_overlap = [&](const XLREF12& r) {
        const CellArea cells{r.rwFirst + 1, r.colFirst + 1, r.rwLast + 1, r.colLast + 1};
        for (const CellArea& area : areas) {
            check(!intersect(area, cells), message::automation_error);
        }
    };
    const CellPosition calling = cell_position(caller);
    if (calling.row != 0 && (target.on_calling_sheet || on_target_sheet(target, target_name, caller))) {
        refuse_overlap(XLREF12{calling.row - 1, calling.row - 1, calling.column - 1, calling.column - 1});
    }
    for (const XLOPER12* input : inputs) {
        if (input == nullptr || (input->xltype != xltypeSRef && input->xltype != xltypeRef) ||
            !on_target_sheet(target, target_name, *input)) {
            continue;
        }
        for (const XLREF12& r : reference_areas(*input)) {
            refuse_overlap(r);
        }
    }
}

void open_target_sheet(const BlockTarget& target, CallerSheet& sheet) {
    // Only a cell has a sheet; the C API names it.
    check(target.sheet_of != nullptr, message::automation_error);
    std::u16string book;
    std::u16string name;
    check(split_sheet_name(sheet_name(*target.sheet_of), book, name), message::automation_error);

    // The Excel that loaded us owns the main window xlGetHwnd names; the running-object
    // table may hold another instance, or none until Excel first loses the focus.
    ExcelOwned answer;
    std::intptr_t window = 0;
    if (Excel12(xlGetHwnd, &answer.value, 0) == xlretSuccess) {
        window = answer.value.xltype == xltypeInt ? answer.value.val.w : 0;
    } else {
        answer.filled = false;
    }
    if (window == 0 || !connect_excel_window(window, &sheet.app.pointer)) {
        check(connect_excel(&sheet.app.pointer), message::automation_error);
    }
    check(get_workbook(sheet.app.pointer, book, &sheet.book.pointer), message::automation_error);
    check(get_worksheet(sheet.book.pointer, name, &sheet.sheet.pointer), message::automation_error);
    check(get_cells(sheet.sheet.pointer, &sheet.cells.pointer), message::automation_error);
}

void put_number(const CallerSheet& target, int row, int column, double value) {
    check(put_cell(target.cells.pointer, row, column, CellValue(value).value), message::automation_error);
}

void put_text(const CallerSheet& target, int row, int column, std::u16string_view text) {
    check(put_cell(target.cells.pointer, row, column, CellValue(text).value), message::automation_error);
}

void put_block(const CallerSheet& target, int row, int column, const CellBlock& block) {
    check(put_range(target.sheet.pointer, row, column, block), message::automation_error);
}

}  // namespace addin
