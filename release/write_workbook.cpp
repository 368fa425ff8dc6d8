// Writes an example sheet as an .xlsx workbook: its constants, its formulas in Excel's
// notation and, cached with each formula, the value the add-in computes for it through
// the host, so that the workbook shows numbers before Excel recalculates it. Cells that
// worksheet functions write (loadCmp, X_Y, Y_X) are saved as the values they received.
//
//   write_workbook ADDIN SHEET OUT.xlsx
//
// SHEET may hold several sheets of one workbook; each becomes a worksheet of that name.
#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "host/automation.h"
#include "host/evaluate.h"
#include "host/recalculation.h"
#include "host/sheet_file.h"
#include "host/text.h"
#include "host/workbook_xlsx.h"
#include "release/tool_common.h"

namespace {

// Excel keeps a formula without its "=" and with "," between arguments; ";" inside a
// quoted text stays.
std::string excel_formula(const std::string& formula) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 1; i < formula.size(); ++i) {
        const char c = formula[i];
        if (c == '"') {
            quoted = !quoted;
        }
        out += (c == ';' && !quoted) ? ',' : c;
    }
    return out;
}

bool write_cell(lxw_worksheet* ws, const CellAddress& a, const Cell& cell, lxw_format* bold) {
    const lxw_row_t row = a.row - 1;
    const lxw_col_t col = static_cast<lxw_col_t>(a.column - 1);
    const Value v = as_shown(cell.value);
    lxw_error status = LXW_NO_ERROR;
    if (!cell.formula.empty()) {
        const std::string f = excel_formula(cell.formula);
        switch (v.kind) {
        case ValueKind::number:
            status = worksheet_write_formula_num(ws, row, col, f.c_str(), nullptr, v.number);
            break;
        case ValueKind::boolean:
            status = worksheet_write_formula_num(ws, row, col, f.c_str(), nullptr, v.number);
            break;
        case ValueKind::text:
            status = worksheet_write_formula_str(ws, row, col, f.c_str(), nullptr, to_utf8(v.text).c_str());
            break;
        case ValueKind::error:
            // The writer has no error cell type: the error's name stands as the cached text.
            status = worksheet_write_formula_str(ws, row, col, f.c_str(), nullptr, error_name(v.error).c_str());
            break;
        case ValueKind::empty:
            status = worksheet_write_formula_str(ws, row, col, f.c_str(), nullptr, "");
            break;
        }
        return status == LXW_NO_ERROR;
    }
    switch (v.kind) {
    case ValueKind::number:
        status = worksheet_write_number(ws, row, col, v.number, nullptr);
        break;
    case ValueKind::boolean:
        status = worksheet_write_boolean(ws, row, col, v.number != 0, nullptr);
        break;
    case ValueKind::text:
        status = worksheet_write_string(ws, row, col, to_utf8(v.text).c_str(), bold);
        break;
    case ValueKind::error:
    case ValueKind::empty:
        break;
    }
    return status == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: write_workbook ADDIN SHEET OUT.xlsx\n";
        return 1;
    }
    const std::string addin = argv[1], sheet_path = argv[2], out = argv[3];
    Workspace workspace;
    std::ifstream in(sheet_path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << sheet_path << "\n";
        return 2;
    }
    std::vector<std::string> errors;
    read_sheets(in, workspace, errors);
    for (const std::string& e : errors) {
        std::cerr << sheet_path << ": " << e << "\n";
    }
    if (!errors.empty() || workspace.sheets.empty()) {
        return 2;
    }
    // One workbook file holds the sheets of one workbook.
    for (const Sheet& sheet : workspace.sheets) {
        if (!same_name(sheet.book, workspace.sheets.front().book)) {
            std::cerr << sheet_path << " names more than one workbook\n";
            return 2;
        }
    }
    Host host;
    if (!open_addin(host, addin, 1033)) {
        return 2;
    }
    start_automation(workspace);
    recalculate(host, workspace);
    stop_automation();

    lxw_workbook* wb = workbook_new(out.c_str());
    if (wb == nullptr) {
        std::cerr << "cannot create " << out << "\n";
        return 2;
    }
    lxw_doc_properties properties{};
    std::string title = "Kalvora example: " + std::filesystem::path(sheet_path).stem().string();
    properties.title = title.data();
    properties.created = build_time();
    workbook_set_properties(wb, &properties);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    bool ok = true;
    for (const Sheet& sheet : workspace.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.c_str());
        ok = ok && ws != nullptr;
        int last_column = 0;
        for (const auto& [address, cell] : sheet.cells) {
            last_column = std::max(last_column, address.column);
            // Texts in the first row are headings.
            ok = ok && write_cell(ws, address, cell, address.row == 1 ? bold : nullptr);
        }
        if (ok && last_column > 0) {
            worksheet_set_column(ws, 0, static_cast<lxw_col_t>(last_column - 1), 15, nullptr);
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR || !ok) {
        std::cerr << "cannot write " << out << "\n";
        return 2;
    }
    return 0;
}
