// Writing a block of cells into the sheet of the calling cell, for worksheet functions
// that lay out more than their own value. Excel's C API names the caller's sheet
// ("[Book1.xlsx]Sheet2" from xlSheetNm); the object model of the Excel that has loaded
// the add-in (found from its main window, the running-object table only as a
// fallback) reaches that workbook and sheet whichever is active. A block that would
// cover the calling cell or an input of the function is refused before anything is
// written. Every failure is message 1005.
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

// Message 1005 unless every area lies inside the sheet and covers neither the calling
// cell (`caller`, xlfCaller's answer) nor any cell of the references among `inputs`
// (single-area references of the calling sheet; other records are values).
void check_block_placement(const XLOPER12& caller, std::span<const CellArea> areas,
                           std::initializer_list<const XLOPER12*> inputs);

// The cells of the calling cell's sheet, held for one call.
struct CallerSheet {
    DispatchHolder app;
    DispatchHolder book;
    DispatchHolder sheet;
    DispatchHolder cells;
};

// Opens the sheet that holds the calling cell (`caller`, xlfCaller's answer); message
// 1005 when the sheet or Excel cannot be reached.
void open_caller_sheet(const XLOPER12& caller, CallerSheet& target);

// One cell of the opened sheet; message 1005 when the object model refuses it.
void put_number(const CallerSheet& target, int row, int column, double value);
void put_text(const CallerSheet& target, int row, int column, std::u16string_view text);

}  // namespace addin
