/*
 * Reads sheets from text lines of the form CELL: CONTENT and prints them as tab-separated lines or
 * as an aligned grid. One line reader, read_cells, serves both read_sheet and read_sheets; the two
 * differ in the callbacks that pick the sheet for a cell and take headings. A bad line is refused
 * with its number and reading goes on, so callers must look at `errors` to learn whether
 * everything was taken. The grid falls back to the plain list when the used area is too large.
 */
#include "host/sheet_file.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

#include "host/formula.h"
#include "host/text.h"

namespace {

// Longer than any cell Excel holds: a text of 32767 characters with its quotes
// doubled, or a formula of 8192, after a name of book and sheet.
constexpr std::streamsize max_line_length = 256 * 1024;
// Entries already in `errors` when reading starts count towards this limit; one closing line with
// the number of the rest may come on top.
constexpr std::size_t max_errors = 1000;

// Reads the cell lines of a sheet file; `sheet_for(title)` gives the sheet a line's
// cell belongs to ("" for a cell without a sheet), `heading(title)` takes a line that
// names the sheet of the lines after it. Either answers false for a sheet it refuses.
template <class SheetFor, class Heading>
void read_cells(std::istream& in, std::vector<std::string>& errors, SheetFor sheet_for, Heading heading) {
    // One more than the limit, for the zero that getline puts at the end.
    std::vector<char> buffer(max_line_length + 1);
    std::string line;
    // The first refusals are kept, the rest counted: a file of millions of bad lines
    // would otherwise fill memory with their reasons.
    long long unreported = 0;
    const auto refuse = [&](long long number, const std::string& reason) {
        if (errors.size() < max_errors) {
            errors.push_back("line " + std::to_string(number) + ": " + reason);
        } else {
            ++unreported;
        }
    };
    for (long long number = 1;; ++number) {
        in.getline(buffer.data(), max_line_length + 1);
        const bool whole = !in.fail();
        const std::streamsize read = in.gcount();
        // getline fails both at the end of the input and on a line that fills the buffer; only the
        // latter has read something. An empty line succeeds, as its line break counts as read.
        if (!whole && read == 0) {
            break;  // the end of the file, or a failure to read it
        }
        if (!whole) {
            // A line beyond any cell's: skipped to its end without keeping it.
            refuse(number, "longer than " + std::to_string(max_line_length) + " bytes");
            // The failure has to be cleared first, or ignore would read nothing. The rest of the
            // line is skipped through its line break, so the line numbers stay right.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            continue;
        }
        // The count includes the line break, except on a last line that ends with the file.
        line.assign(buffer.data(), static_cast<std::size_t>(read - (in.eof() ? 0 : 1)));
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
        const auto error = [&](const std::string& reason) { refuse(number, reason); };
        // A sheet's name holds no colon, so a cell's colon is the first after the
        // closing bracket of its book.
        const bool named = line[start] == '[' || line[start] == '\'';
        const auto bracket = named ? line.find(']', start) : start;
        // For [Book1.xlsx]Sheet2!B7: 79 the search starts at the bracket and finds the colon after
        // B7. Without a closing bracket it starts at the beginning of the line.
        const auto colon = line.find(':', bracket == std::string::npos ? start : bracket);
        // A sheet name with no colon after it is a heading; with one it is the front part of a
        // cell.
        if (named && colon == std::string::npos) {
            std::string title = line.substr(start);
            while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) {
                title.pop_back();
            }
            if (!heading(title)) {
                error(title + " is not a sheet name such as [Book1.xlsx]Sheet1");
            }
            continue;
        }
        if (colon == std::string::npos) {
            error("expected CELL: CONTENT");
            continue;
        }
        std::string name = line.substr(start, colon - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
            name.pop_back();
        }
        std::string title;
        if (named) {
            // The last exclamation mark is the one that counts: a sheet name may hold others, a
            // cell address cannot.
            const auto bang = name.rfind('!');
            if (bang == std::string::npos) {
                error(name + " is not a cell of a sheet");
                continue;
            }
            title = name.substr(0, bang);
            name.erase(0, bang + 1);
        }
        const auto address = parse_cell_address(name);
        if (!address) {
            error(name + " is not a cell of the sheet");
            continue;
        }
        const std::string_view content = std::string_view(line).substr(colon + 1);
        // Checked before the sheet is asked for, as is the address above: sheet_for may add a
        // sheet, and a line refused for its cell or formula should not leave an empty one behind.
        if (const auto formula = content.find_first_not_of(" \t");
            formula != std::string_view::npos && content[formula] == '=') {
            if (const std::string beyond = beyond_formula_limits(content.substr(formula)); !beyond.empty()) {
                error(name + ": " + beyond);
                continue;
            }
        }
        Sheet* sheet = sheet_for(title);
        if (sheet == nullptr) {
            error(title + " is not a sheet name such as [Book1.xlsx]Sheet1");
            continue;
        }
        // A cell given twice keeps the content of its later line.
        set_cell(*sheet, *address, content);
    }
    if (unreported > 0) {
        errors.push_back("and " + std::to_string(unreported) + " more lines refused");
    }
}

}  // namespace

// Takes cells without a sheet name only: a line with a title or a heading is refused, since there
// is just one sheet to fill.
void read_sheet(std::istream& in, Sheet& sheet, std::vector<std::string>& errors) {
    read_cells(
        in, errors, [&](const std::string& title) { return title.empty() ? &sheet : nullptr; },
        [](const std::string&) { return false; });
}

void read_sheets(std::istream& in, Workspace& workspace, std::vector<std::string>& errors) {
    Sheet* current = nullptr;
    SheetIndex index(workspace);
    const auto sheet_named = [&](const std::string& title) -> Sheet* {
        std::string book;
        std::string name;
        // Looking up a title adds its sheet when it is new, so a heading alone is enough to create
        // one.
        return parse_sheet_title(title, book, name) ? &index.add(book, name) : nullptr;
    };
    read_cells(
        in, errors,
        [&](const std::string& title) {
            // A cell with its own title goes to that sheet and leaves `current` alone, so plain
            // cells after it still belong to the last heading.
            if (!title.empty()) {
                return sheet_named(title);
            }
            if (current == nullptr) {
                // The default sheet is made only when a plain cell comes before any accepted
                // heading, so a file that names its sheets throughout does not get an extra one.
                // The temporaries merely supply the default names.
                current = &index.add(Sheet{}.book, Sheet{}.name);
            }
            return current;
        },
        [&](const std::string& title) {
            Sheet* named = sheet_named(title);
            // A refused heading keeps the sheet in force before it.
            current = named != nullptr ? named : current;
            return named != nullptr;
        });
}

namespace {

void print_cells(std::ostream& out, const Sheet& sheet, int digits, const std::string& prefix) {
    for (const auto& [address, cell] : sheet.cells) {
        // Entries that hold nothing are passed over, but a formula with an empty value is printed,
        // and so is an empty value written from outside.
        if (cell.value.kind == ValueKind::empty && cell.formula.empty() && !cell.written) {
            continue;
        }
        // A line reads address, value, then the formula, the message and the mark where there are
        // any: B7, 79, =A1+1, with tabs between.
        out << prefix << cell_name(address) << '\t' << format_value(cell.value, digits);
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

// Characters on screen: UTF-8 continuation bytes take no room.
std::size_t display_width(const std::string& text) {
    // An é is the two bytes C3 A9 in UTF-8; A9 has the top bits 10 and is not counted, which
    // leaves a width of 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void print_cells(std::ostream& out, const Sheet& sheet, int digits) { print_cells(out, sheet, digits, ""); }

void print_cells(std::ostream& out, const Workspace& workspace, int digits) {
    for (const Sheet& sheet : workspace.sheets) {
        print_cells(out, sheet, digits, sheet_title(sheet) + "!");
    }
}

void print_grid(std::ostream& out, const Workspace& workspace, int digits) {
    for (const Sheet& sheet : workspace.sheets) {
        if (!sheet.cells.empty()) {
            out << sheet_title(sheet) << '\n';
            print_grid(out, sheet, digits);
        }
    }
}

void print_grid(std::ostream& out, const Sheet& sheet, int digits) {
    if (sheet.cells.empty()) {
        return;
    }
    // Starts from the opposite ends, so the first cell replaces both.
    int first_column = max_columns;
    int last_column = 1;
    for (const auto& [address, cell] : sheet.cells) {
        first_column = std::min(first_column, address.column);
        last_column = std::max(last_column, address.column);
    }
    // The map is sorted by row first, so its ends give the first and last row; the columns need
    // the full pass above.
    const int first_row = sheet.cells.begin()->first.row;
    const int last_row = sheet.cells.rbegin()->first.row;
    // The grid holds a string for every position, filled or not, so two cells far apart could ask
    // for billions. Beyond 100000 positions the cells are listed instead; the product is taken in
    // 64 bits.
    if (static_cast<long long>(last_row - first_row + 1) * (last_column - first_column + 1) > 100000) {
        print_cells(out, sheet, digits);
        return;
    }
    const int columns = last_column - first_column + 1;
    std::vector<std::vector<std::string>> rows;
    rows.emplace_back(columns + 1);
    for (int c = 0; c < columns; ++c) {
        const std::string name = cell_name({1, first_column + c});
        // The column's letters are the name of its cell in row 1 without the final digit: B1 gives
        // B. Row 1 matters, as its number is one character long.
        rows[0][c + 1] = name.substr(0, name.size() - 1);
    }
    for (int r = first_row; r <= last_row; ++r) {
        std::vector<std::string> row(columns + 1);
        row[0] = std::to_string(r);
        for (int c = 0; c < columns; ++c) {
            if (const Cell* cell = find_cell(sheet, {r, first_column + c})) {
                // Texts appear here without the quotes and escapes that format_value would add.
                row[c + 1] = cell->value.kind == ValueKind::text ? to_utf8(cell->value.text)
                                                                  : format_value(cell->value, digits);
            }
        }
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> widths(columns + 1);
    for (const auto& row : rows) {
        for (int c = 0; c <= columns; ++c) {
            // Measured in characters rather than bytes, as the padding below is, so the
            // subtraction there cannot go below zero.
            widths[c] = std::max(widths[c], display_width(row[c]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (int c = 0; c <= columns; ++c) {
            // Each column is filled up to its width plus two blanks, except the last: in a column
            // of width 5 a cell 79 is followed by 3 + 2 blanks.
            line += row[c] + std::string(widths[c] - display_width(row[c]) + (c < columns ? 2 : 0), ' ');
        }
        // Empty cells at the right end leave only padding, which is cut off.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << '\n';
    }
}
