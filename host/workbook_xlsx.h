// Workbooks in the .xlsx format (Office Open XML): the cells of every worksheet, each
// formula with the value the file caches for it. Reading needs libzip and pugixml,
// which the Linux build has; the Windows host answers that it cannot read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sheet.h"

struct XlsxCell {
    std::string sheet;  // the worksheet's name
    CellAddress address;
    std::string formula;  // with its "=", empty for a constant
    Value value;          // the constant, or the formula's cached value
};

// How far the archive's members may inflate: a workbook comes from anywhere, and its
// directory may claim any size. Members are read as they inflate and refused beyond
// `total` bytes for the whole workbook, or beyond `ratio` times its compressed size for
// one member that inflates to more than `small` bytes.
struct XlsxLimits {
    std::uint64_t total = 256ull << 20;
    std::uint64_t ratio = 200;
    std::uint64_t small = 1ull << 20;
};

// Reads the cells of the workbook's worksheets, sheet by sheet in the workbook's order,
// each in the file's order; `sheets` gets every worksheet's name, empty ones included.
// False, with the reason in `error` (naming the file, and the member when one is at
// fault), for a file that is no readable workbook or goes beyond the limits.
bool read_xlsx(const std::string& path, std::vector<std::string>& sheets, std::vector<XlsxCell>& cells,
               std::string& error, const XlsxLimits& limits = {});

// Opens the workbook in the workspace under the name `book`: its sheets in order (the
// first one active when the workspace had none), constants as values, formulas to be
// calculated.
void load_xlsx(const std::string& book, const std::vector<std::string>& sheets, const std::vector<XlsxCell>& cells,
               Workspace& workspace);

// A value as Excel shows it: a number that is NaN or infinite is #NUM!.
Value as_shown(const Value& value);

// Whether a calculated value is what the file cached: numbers to the 15 significant
// digits a workbook keeps safely, an error value also when cached as its text (as
// writers without an error cell type store it).
bool matches_cached(const Value& calculated, const Value& cached);
