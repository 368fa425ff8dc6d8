/*
 * Puts the cells read from a workbook into a workspace, and compares recalculated values with the
 * cached ones.
 */
#include "host/workbook_xlsx.h"

#include <cmath>

#include "xloper/xloper12.h"
#include "host/text.h"

void load_xlsx(const std::string& book, const std::vector<std::string>& sheets, const std::vector<XlsxCell>& cells,
               Workspace& workspace) {
    SheetIndex index(workspace);
    // Adding all sheets before any cell keeps their order and creates those without cells.
    for (const std::string& name : sheets) {
        index.add(book, name);
    }
    for (const XlsxCell& c : cells) {
        Sheet& sheet = index.add(book, c.sheet);
        if (c.formula.empty()) {
            set_value(sheet, c.address, c.value);
        } else {
            // The cached value is not stored; it stays in `cells` for a later comparison.
            set_formula(sheet, c.address, c.formula);
        }
    }
}

Value as_shown(const Value& value) {
    if (value.kind == ValueKind::number && !std::isfinite(value.number)) {
        return error_value(xlerrNum);
    }
    return value;
}

bool matches_cached(const Value& value, const Value& cached) {
    const Value calculated = as_shown(value);
    if (calculated.kind == ValueKind::error && cached.kind == ValueKind::text) {
        return to_utf8(cached.text) == error_name(calculated.error);
    }
    if (calculated.kind == ValueKind::number && cached.kind == ValueKind::number) {
        // The tolerance scales with the cached number: 0.30000000000000004 matches 0.3, but a
        // cached 0 needs an exact 0.
        return calculated.number == cached.number ||
               std::fabs(calculated.number - cached.number) <= 1e-15 * std::fabs(cached.number);
    }
    return calculated == cached;
}
