// Writing a block of cells for worksheet functions that lay out more than their own
// value: at a cell the user names (on the calling sheet, or on another sheet or
// workbook), else below the calling cell. Excel's C API names the sheet
// ("[Book1.xlsx]Sheet2" from xlSheetNm); the object model of the Excel that has loaded
// the add-in (found from its main window, the running-object table only as a
// fallback) reaches that workbook and sheet whichever is active. A block that would
// cover the calling cell or an input of the function on its sheet is refused before
// anything is written. Every failure is message 1005.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "addin/automation.h"
#include "addin/xl_values.h"

namespace addin {

// A rectangle of cells, 1-based, both corners included.
struct CellArea {
    int first_row = 0;
    int first_column = 0;
    int last_row = 0;
    int last_column = 0;
};

// The book and sheet of a sheet name as xlSheetNm gives it, "[Book1.xlsx]Sheet2";
// false for any other text.
bool split_sheet_name(const std::u16string& full_name, std::u16string& book, std::u16string& sheet);

// Where a block goes: its top-left cell, on the sheet of `sheet_of` (a reference whose
// sheet xlSheetNm names). Both records belong to the caller and outlive the target.
struct BlockTarget {
    const XLOPER12* sheet_of = nullptr;
    CellPosition top_left;
    bool on_calling_sheet = false;  // known without asking: the calling cell's sheet
};

// The block's place: the cell `top_left` names when it is a reference (an xltypeSRef
// on the calling sheet, an xltypeRef of one area on its own sheet), else `rows_below`
// rows below the calling cell (`caller`, xlfCaller's answer), on its sheet. Message
// 1005 for a reference of several areas or an error value (a reference that failed),
// 1004 when there is no cell.
BlockTarget block_target(const XLOPER12& caller, const XLOPER12* top_left, int rows_below);

// Message 1005 unless every area lies inside the sheet and, on the target's sheet,
// covers neither the calling cell (`caller`, xlfCaller's answer) nor any cell of the
// references among `inputs` (other records are values).
void check_block_placement(const XLOPER12& caller, const BlockTarget& target, std::span<const CellArea> areas,
                           std::initializer_list<const XLOPER12*> inputs);

// The cells of one sheet, held for one call.
struct CallerSheet {
    DispatchHolder app;
    DispatchHolder book;
    DispatchHolder sheet;
    DispatchHolder cells;
};

// Opens the target's sheet; message 1005 when the sheet or Excel cannot be reached.
void open_target_sheet(const BlockTarget& target, CallerSheet& sheet);

// One cell of the opened sheet; message 1005 when the object model refuses it.
void put_number(const CallerSheet& target, int row, int column, double value);
void put_text(const CallerSheet& target, int row, int column, std::u16string_view text);
// A block of cells of the opened sheet, whose top-left cell is (row, column), in one
// write: the object model takes all of it or none. Message 1005 when it refuses.
void put_block(const CallerSheet& target, int row, int column, const CellBlock& block);

}  // namespace addin
