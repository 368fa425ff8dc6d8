// Calculating formulas through the loaded add-in, the way Excel recalculates a sheet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/sheet.h"

struct Evaluation {
    Value value;
    std::string message;  // the host's reason when the value is an error it made
};

// Calculates every formula of the sheet in reading order (row by row, left to right).
// A formula's precedents are calculated first, when it reaches them; a formula that
// reaches itself gets #REF! with a message naming the cycle. Cells that worksheet
// functions write from outside during the recalculation keep what they were given.
void recalculate(Host& host, Sheet& sheet);
// Every sheet of the workspace, one after another in its order.
void recalculate(Host& host, Workspace& workspace);

// Calculates one formula over the sheet's cells, as if entered in `caller` (xlfCaller
// answers that cell; without one it answers an error, as outside a cell). The sheet's
// formulas that it references are calculated on the way.
Evaluation evaluate_formula(Host& host, Sheet& sheet, std::string_view formula,
                            std::optional<CellAddress> caller = std::nullopt);
// The same over an empty sheet, outside any cell.
Evaluation evaluate_formula(Host& host, std::string_view formula);
