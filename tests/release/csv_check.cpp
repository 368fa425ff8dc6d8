// Compares the cells of a workbook's first worksheet, as the file caches them, with
// the CSV a spreadsheet program made of it: every number within the 15 significant digits the CSV shows,
// every text exactly.
//
//   csv_check BOOK.xlsx BOOK.csv
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/text.h"
#include "host/workbook_xlsx.h"

namespace {

// RFC 4180 fields: "," between them, "..." around those that need it, "" for a quote.
std::vector<std::vector<std::string>> read_csv(std::istream& in) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, was_quoted = false;
    char c;
    while (in.get(c)) {
        if (quoted) {
            if (c == '"') {
                if (in.peek() == '"') {
                    field += '"';
                    in.get();
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty() && !was_quoted) {
            quoted = was_quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
            was_quoted = false;
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            was_quoted = false;
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty()) {
        rows.back().push_back(field);
    }
    return rows;
}

bool same(const Value& cached, const std::string& shown) {
    switch (cached.kind) {
    case ValueKind::number: {
        // Calc writes a typed-in constant with a percent format as a percentage.
        char* end = nullptr;
        double x = std::strtod(shown.c_str(), &end);
        if (*end == '%' && end[1] == '\0') {
            x /= 100;
            ++end;
        }
        return !shown.empty() && *end == '\0' &&
               std::fabs(x - cached.number) <= 1e-14 * std::fabs(cached.number);
    }
    case ValueKind::text:
        return to_utf8(cached.text) == shown;
    case ValueKind::boolean:
        return shown == (cached.number != 0 ? "TRUE" : "FALSE");
    case ValueKind::error:
        // Calc 7.4 does not keep a formula's cached error: it recalculates the cell, and
        // without the add-in that is #NAME?. A number or a text is kept as cached.
        return shown == error_name(cached.error) || shown == "#NAME?";
    case ValueKind::empty:
        return shown.empty();
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: csv_check BOOK.xlsx BOOK.csv\n";
        return 2;
    }
    std::vector<std::string> sheets;
    std::vector<XlsxCell> all_cells, cells;
    std::string error;
    if (!read_xlsx(argv[1], sheets, all_cells, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    // The CSV holds the first worksheet.
    for (const XlsxCell& c : all_cells) {
        if (c.sheet == sheets.front()) {
            cells.push_back(c);
        }
    }
    const auto rows = read_csv(in);
    int differences = 0;
    for (const XlsxCell& c : cells) {
        const std::size_t r = c.address.row - 1, k = c.address.column - 1;
        const std::string shown = r < rows.size() && k < rows[r].size() ? rows[r][k] : "";
        if (!same(c.value, shown)) {
            std::cout << argv[1] << " " << cell_name(c.address) << ": cached " << format_value(c.value, 0)
                      << ", the CSV shows \"" << shown << "\"\n";
            ++differences;
        }
    }
    std::cout << argv[1] << ": " << cells.size() << " cells, " << differences << " differ\n";
    return differences == 0 && !cells.empty() ? 0 : 1;
}
