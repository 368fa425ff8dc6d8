// The worksheet functions that move a custom medium between a .cmp file and the sheet:
// loadCmp lays the five tables into the sheet of its formula, saveCmp collects them from a
// range into a file. Each table is a block: its name, the temperatures to the right,
// the pressures below, the values row by pressure and column by temperature.
#pragma once

#include "addin/worksheet_functions.h"  // loadCmp(fileName, topLeftCell), saveCmp(fileName, range)

namespace medium {

struct LabelPosition {
    int row = -1;     // 0-based within the range; -1 when there is none
    int column = -1;
};

// The first non-empty text cell of a coerced range (xltypeMulti), scanning the rows
// from `start_row` on, each from left to right.
LabelPosition find_next_label(const XLOPER12& multi, int start_row);

}  // namespace medium
