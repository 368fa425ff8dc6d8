// Workbooks in the .xlsx format (Office Open XML): the cells of the first worksheet,
// each formula with the value the file caches for it. Reading needs libzip and pugixml,
// which the Linux build has; the Windows host answers that it cannot read them.
#pragma once

#include <string>
#include <vector>

#include "host/sheet.h"

struct XlsxCell {
    CellAddress address;
    std::string formula;  // with its "=", empty for a constant
    Value value;          // the constant, or the formula's cached value
};

// Reads the cells of the workbook's first worksheet in the file's order. False, with
// the reason in `error`, for a file that is no readable workbook.
bool read_xlsx(const std::string& path, std::vector<XlsxCell>& cells, std::string& error);

// Puts the cells into the sheet: constants as values, formulas to be calculated.
void load_xlsx_cells(const std::vector<XlsxCell>& cells, Sheet& sheet);

// A value as Excel shows it: a number that is NaN or infinite is #NUM!.
Value as_shown(const Value& value);

// Whether a calculated value is what the file cached: numbers to the 15 significant
// digits a workbook keeps safely, an error value also when cached as its text (as
// writers without an error cell type store it).
bool matches_cached(const Value& calculated, const Value& cached);
