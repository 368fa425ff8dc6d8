#include "host/sheet_file.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "host/text.h"

void read_sheet(std::istream& in, Sheet& sheet, std::vector<std::string>& errors) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);  // a byte-order mark
        }
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const auto colon = line.find(':', start);
        if (colon == std::string::npos) {
            errors.push_back("line " + std::to_string(number) + ": expected CELL: CONTENT");
            continue;
        }
        std::string name = line.substr(start, colon - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
            name.pop_back();
        }
        const auto address = parse_cell_address(name);
        if (!address) {
            errors.push_back("line " + std::to_string(number) + ": " + name + " is not a cell of the sheet");
            continue;
        }
        set_cell(sheet, *address, std::string_view(line).substr(colon + 1));
    }
}

void print_cells(std::ostream& out, const Sheet& sheet, int digits) {
    for (const auto& [address, cell] : sheet.cells) {
        if (cell.value.kind == ValueKind::empty && cell.formula.empty() && !cell.written) {
            continue;
        }
        out << cell_name(address) << '\t' << format_value(cell.value, digits);
        if (!cell.formula.empty()) {
            out << '\t' << cell.formula;
        }
        if (!cell.message.empty()) {
            out << "\t! " << cell.message;
        }
        if (cell.written) {
            out << "\t(written by a worksheet function)";
        }
        out << '\n';
    }
}

namespace {

// Characters on screen: UTF-8 continuation bytes take no room.
std::size_t display_width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void print_grid(std::ostream& out, const Sheet& sheet, int digits) {
    if (sheet.cells.empty()) {
        return;
    }
    int first_column = max_columns;
    int last_column = 1;
    for (const auto& [address, cell] : sheet.cells) {
        first_column = std::min(first_column, address.column);
        last_column = std::max(last_column, address.column);
    }
    const int first_row = sheet.cells.begin()->first.row;
    const int last_row = sheet.cells.rbegin()->first.row;
    if (static_cast<long long>(last_row - first_row + 1) * (last_column - first_column + 1) > 100000) {
        print_cells(out, sheet, digits);
        return;
    }
    const int columns = last_column - first_column + 1;
    std::vector<std::vector<std::string>> rows;
    rows.emplace_back(columns + 1);
    for (int c = 0; c < columns; ++c) {
        const std::string name = cell_name({1, first_column + c});
        rows[0][c + 1] = name.substr(0, name.size() - 1);
    }
    for (int r = first_row; r <= last_row; ++r) {
        std::vector<std::string> row(columns + 1);
        row[0] = std::to_string(r);
        for (int c = 0; c < columns; ++c) {
            if (const Cell* cell = find_cell(sheet, {r, first_column + c})) {
                row[c + 1] = cell->value.kind == ValueKind::text ? to_utf8(cell->value.text)
                                                                  : format_value(cell->value, digits);
            }
        }
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> widths(columns + 1);
    for (const auto& row : rows) {
        for (int c = 0; c <= columns; ++c) {
            widths[c] = std::max(widths[c], display_width(row[c]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (int c = 0; c <= columns; ++c) {
            line += row[c] + std::string(widths[c] - display_width(row[c]) + (c < columns ? 2 : 0), ' ');
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << '\n';
    }
}
