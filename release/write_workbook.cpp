// Writes an example sheet as an .xlsx workbook: its constants, its formulas in Excel's
// notation and, cached with each formula, the value the add-in computes for it through
// the host, so that the workbook shows numbers before Excel recalculates it. Cells that
// worksheet functions write (loadCmp, X_Y, Y_X) are saved as the values they received.
//
//   write_workbook ADDIN SHEET OUT.xlsx
//
// SHEET may hold several sheets of one workbook; each becomes a worksheet of that name.
// Comment lines "#@ …" in it lay the sheet out (the host reads them as comments):
//   #@ title A1            a title           #@ note A2:A3        a note (italic)
//   #@ heading A5:D5       a block heading   #@ format B6:C9 0.00 a number format
//   #@ width A 28          a column width    #@ print A1:H30      the print area, one page wide
//   #@ right B5:H5         right-aligned (headings over numbers)
//   #@ landscape           print across the page
//
// The workbook keeps its cached values when it is opened: it asks for no recalculation
// on load, so that without the add-in (another machine, a viewer) the numbers still
// show. Error results are stored as error cells.
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

// The look of one cell: the layout directives that cover it.
struct Look {
    bool title = false, note = false, heading = false, right = false;
    std::string number_format;
    bool operator<(const Look& o) const {
        return std::tie(title, note, heading, right, number_format) <
               std::tie(o.title, o.note, o.heading, o.right, o.number_format);
    }
};

struct Layout {
    std::vector<std::pair<CellRange, std::string>> directives;  // range → "title", "note", "heading", "format …"
    std::map<int, double> widths;                                // column (1-based) → width in characters
    std::optional<CellRange> print_area;
    bool landscape = false;

    Look look(CellAddress a) const {
        Look l;
        for (const auto& [range, what] : directives) {
            if (!contains(range, a)) {
                continue;
            }
            if (what == "title") {
                l.title = true;
            } else if (what == "note") {
                l.note = true;
            } else if (what == "heading") {
                l.heading = true;
            } else if (what == "right") {
                l.right = true;
            } else if (what.rfind("format ", 0) == 0) {
                l.number_format = what.substr(7);
            }
        }
        return l;
    }
};

int column_number(const std::string& letters) {
    const auto a = parse_cell_address(letters + "1");
    return a ? a->column : 0;
}

// The "#@" directives of each sheet of the file, by sheet name (the first sheet's
// directives stand before any "[Book]Sheet" line).
bool read_layouts(const std::string& path, std::map<std::string, Layout>& layouts, const std::string& first_sheet) {
    std::ifstream in(path, std::ios::binary);
    std::string line, sheet = first_sheet;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '[') {
            std::string book;
            parse_sheet_title(line, book, sheet);
            continue;
        }
        if (line.rfind("#@ ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(3));
        std::string what, where, rest;
        words >> what >> where;
        std::getline(words >> std::ws, rest);
        Layout& layout = layouts[sheet];
        const auto range = parse_cell_range(where);
        if (what == "landscape") {
            layout.landscape = true;
        } else if (what == "width" && column_number(where) > 0 && !rest.empty()) {
            layout.widths[column_number(where)] = std::stod(rest);
        } else if (what == "print" && range) {
            layout.print_area = range;
        } else if ((what == "title" || what == "note" || what == "heading" || what == "right") && range) {
            layout.directives.push_back({*range, what});
        } else if (what == "format" && range && !rest.empty()) {
            layout.directives.push_back({*range, "format " + rest});
        } else {
            std::cerr << path << ":" << number << ": cannot read the layout line\n";
            return false;
        }
    }
    return true;
}

// What libxlsxwriter cannot write, set in the finished file: no recalculation on load
// (it always asks for one, and a workbook opened without the add-in would turn every
// result into #NAME?), a calculation id of a current Excel (an older one makes Excel
// recalculate fully on opening, just the same), and error results as error cells
// (it writes them as texts). Each entry keeps the time stamp the writer gave it.
bool finish_workbook(const std::string& path, const std::vector<std::set<std::string>>& error_cells) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &code);
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    const auto edit = [&](const std::string& name, const std::function<void(std::string&)>& change) {
        const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
        zip_stat_t stat;
        if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            ok = false;
            return;
        }
        std::string text(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        const bool read = file != nullptr && zip_fread(file, text.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        if (file != nullptr) {
            zip_fclose(file);
        }
        if (!read) {
            ok = false;
            return;
        }
        change(text);
        void* copy = std::malloc(text.size());
        std::memcpy(copy, text.data(), text.size());
        zip_source_t* source = zip_source_buffer(archive, copy, text.size(), 1);
        if (source == nullptr) {
            std::free(copy);
            ok = false;
            return;
        }
        if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
            zip_source_free(source);  // not taken over by the archive
            ok = false;
            return;
        }
        if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), stat.mtime, 0) != 0) {
            ok = false;
        }
    };
    edit("xl/workbook.xml", [](std::string& xml) {
        xml = std::regex_replace(xml, std::regex(R"(<calcPr[^>]*/>)"), R"(<calcPr calcId="191029"/>)");
    });
    for (std::size_t i = 0; i < error_cells.size(); ++i) {
        if (error_cells[i].empty()) {
            continue;
        }
        edit("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", [&](std::string& xml) {
            for (const std::string& address : error_cells[i]) {
                xml = std::regex_replace(xml, std::regex("(<c r=\"" + address + "\"(?: s=\"[0-9]+\")?) t=\"str\">"),
                                         "$1 t=\"e\">");
            }
        });
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return ok;
}

bool write_cell(lxw_worksheet* ws, const CellAddress& a, const Cell& cell, lxw_format* format) {
    const lxw_row_t row = a.row - 1;
    const lxw_col_t col = static_cast<lxw_col_t>(a.column - 1);
    const Value v = as_shown(cell.value);
    lxw_error status = LXW_NO_ERROR;
    if (!cell.formula.empty()) {
        const std::string f = excel_formula(cell.formula);
        switch (v.kind) {
        case ValueKind::number:
            status = worksheet_write_formula_num(ws, row, col, f.c_str(), format, v.number);
            break;
        case ValueKind::boolean:
            status = worksheet_write_formula_num(ws, row, col, f.c_str(), format, v.number);
            break;
        case ValueKind::text:
            status = worksheet_write_formula_str(ws, row, col, f.c_str(), format, to_utf8(v.text).c_str());
            break;
        case ValueKind::error:
            // The writer has no error cell type: the error's name stands as the cached
            // text, and finish_workbook makes the cell an error cell.
            status = worksheet_write_formula_str(ws, row, col, f.c_str(), format, error_name(v.error).c_str());
            break;
        case ValueKind::empty:
            status = worksheet_write_formula_str(ws, row, col, f.c_str(), format, "");
            break;
        }
        return status == LXW_NO_ERROR;
    }
    switch (v.kind) {
    case ValueKind::number:
        status = worksheet_write_number(ws, row, col, v.number, format);
        break;
    case ValueKind::boolean:
        status = worksheet_write_boolean(ws, row, col, v.number != 0, format);
        break;
    case ValueKind::text:
        status = worksheet_write_string(ws, row, col, to_utf8(v.text).c_str(), format);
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
    std::map<std::string, Layout> layouts;
    if (!read_layouts(sheet_path, layouts, workspace.sheets.front().name)) {
        return 2;
    }
    // One format per look, made when first needed.
    std::map<Look, lxw_format*> formats;
    const auto format = [&](const Look& look) -> lxw_format* {
        if (!look.title && !look.note && !look.heading && !look.right && look.number_format.empty()) {
            return nullptr;
        }
        auto& f = formats[look];
        if (f == nullptr) {
            f = workbook_add_format(wb);
            if (look.title) {
                format_set_bold(f);
                format_set_font_size(f, 14);
            }
            if (look.note) {
                format_set_italic(f);
                format_set_font_color(f, 0x404040);
            }
            if (look.heading) {
                format_set_bold(f);
                format_set_bottom(f, LXW_BORDER_THIN);
            }
            if (look.right) {
                format_set_align(f, LXW_ALIGN_RIGHT);
            }
            if (!look.number_format.empty()) {
                format_set_num_format(f, look.number_format.c_str());
            }
        }
        return f;
    };
    bool ok = true;
    std::vector<std::set<std::string>> error_cells;
    for (const Sheet& sheet : workspace.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.c_str());
        ok = ok && ws != nullptr;
        const Layout& layout = layouts[sheet.name];
        error_cells.emplace_back();
        int last_column = 0;
        for (const auto& [address, cell] : sheet.cells) {
            last_column = std::max(last_column, address.column);
            ok = ok && write_cell(ws, address, cell, format(layout.look(address)));
            if (!cell.formula.empty() && as_shown(cell.value).kind == ValueKind::error) {
                error_cells.back().insert(cell_name(address));
            }
        }
        if (!ok) {
            break;
        }
        // Columns without a width of their own fit numbers of 15 digits.
        for (int c = 1; c <= last_column; ++c) {
            const auto w = layout.widths.find(c);
            worksheet_set_column(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                                 w == layout.widths.end() ? 15 : w->second, nullptr);
        }
        worksheet_set_paper(ws, 9);  // A4
        if (layout.landscape) {
            worksheet_set_landscape(ws);
        }
        if (layout.print_area) {
            const CellRange& r = *layout.print_area;
            worksheet_print_area(ws, r.first.row - 1, static_cast<lxw_col_t>(r.first.column - 1), r.last.row - 1,
                                 static_cast<lxw_col_t>(r.last.column - 1));
            worksheet_fit_to_pages(ws, 1, 0);
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR || !ok || !finish_workbook(out, error_cells)) {
        std::cerr << "cannot write " << out << "\n";
        return 2;
    }
    return 0;
}
