// Calculating formulas through the loaded add-in, the way Excel recalculates a sheet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/formula.h"
#include "host/host.h"
#include "host/sheet.h"

struct Evaluation {
    Value value;
    std::string message;  // the host's reason when the value is an error it made
};

// Calculates the formula of `cell`, the cell at `address`, into it when it is pending
// (any other cell is left as it is). Without `status` the formula's precedents are calculated first,
// when it reaches them; a formula that reaches itself gets #REF! with a message naming
// the cycle. With `status` (on a calculation thread) nothing else is calculated: when
// the formula reaches a formula cell that is not calculated, or a function it calls is
// told so by xlCoerce, the result is false and the cell stays pending. Cells that
// worksheet functions write from outside keep what they were given. `parsed`, when
// given, is the cell's formula as parse_formula read it.
bool calculate_cell(Host& host, Sheet& sheet, CellAddress address, Cell& cell, const CalculationStatus* status = nullptr,
                    const ParsedFormula* parsed = nullptr);

// Calculates one formula over the sheet's cells, as if entered in `caller` (xlfCaller
// answers that cell; without one it answers an error, as outside a cell). The sheet's
// formulas that it references are calculated on the way.
Evaluation evaluate_formula(Host& host, Sheet& sheet, std::string_view formula,
                            std::optional<CellAddress> caller = std::nullopt);
// The same over an empty sheet, outside any cell.
Evaluation evaluate_formula(Host& host, std::string_view formula);
