/*
 * Keeps the host's cells and sheets: builds, compares and prints values, translates cell names to
 * addresses and back, stores constants and formulas, and finds sheets by name. Input text goes
 * through set_cell, which splits formulas from constants and passes them to set_formula or
 * set_value; calculating a formula is left to others, who find it marked pending. Each store
 * resets the cell as a whole, so no formula, message or mark from earlier content survives. Cells
 * sit in a map and sheets in a list, so pointers to them stay valid while others are added.
 */
#include "host/sheet.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "xloper/xloper12.h"
#include "host/text.h"

Value number_value(double x) {
    Value v;
    v.kind = ValueKind::number;
    v.number = x;
    return v;
}

Value text_value(std::u16string text) {
    Value v;
    v.kind = ValueKind::text;
    v.text = std::move(text);
    return v;
}

Value boolean_value(bool b) {
    Value v;
    v.kind = ValueKind::boolean;
    v.number = b ? 1 : 0;
    return v;
}

Value error_value(std::int32_t error) {
    Value v;
    v.kind = ValueKind::error;
    v.error = error;
    return v;
}

// Kinds must match first, so TRUE does not equal the number 1. A number that is NaN equals
// nothing, itself included.
bool operator==(const Value& a, const Value& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case ValueKind::empty:
        return true;
    case ValueKind::number:
    case ValueKind::boolean:
        return a.number == b.number;
    case ValueKind::text:
        return a.text == b.text;
    case ValueKind::error:
        return a.error == b.error;
    }
    return false;
}

std::string error_name(std::int32_t error) {
    switch (error) {
    case xlerrNull:
        return "#NULL!";
    case xlerrDiv0:
        return "#DIV/0!";
    case xlerrValue:
        return "#VALUE!";
    case xlerrRef:
        return "#REF!";
    case xlerrName:
        return "#NAME?";
    case xlerrNum:
        return "#NUM!";
    case xlerrNA:
        return "#N/A";
    default:
        return "#ERR" + std::to_string(error);
    }
}

namespace {

std::string format_number(double x, int digits) {
    char buffer[64];
    // With 15 digits the sum 0.1 + 0.2 prints as 0.3; with 0 digits it prints as
    // 0.30000000000000004. to_chars writes no closing zero, so the text ends at result.ptr.
    const auto result = digits <= 0 ? std::to_chars(buffer, buffer + sizeof buffer, x)
                                    : std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, digits);
    std::string text(buffer, result.ptr);
    // Negative zero loses its sign.
    return text == "-0" ? "0" : text;
}

}  // namespace

std::string format_value(const Value& value, int digits) {
    switch (value.kind) {
    case ValueKind::empty:
        return "";
    case ValueKind::number:
        // A worksheet function may hand back a NaN inside a number record; Excel shows it
        // as #NUM!, and so does the printed sheet (the value itself stays a number).
        return std::isfinite(value.number) ? format_number(value.number, digits) : "#NUM!";
    case ValueKind::boolean:
        return value.number != 0 ? "TRUE" : "FALSE";
    case ValueKind::error:
        return error_name(value.error);
    case ValueKind::text: {
        // Control characters are spelled out so that a text stays on its line and in
        // its tab-separated field.
        std::string out = "\"";
        // The loop runs over UTF-8 bytes. Those of characters beyond ASCII are 0x80 or more and
        // pass through unchanged, as the comparison is made unsigned.
        for (char c : to_utf8(value.text)) {
            if (c == '\t' || c == '\n' || c == '\r') {
                out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            } else if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char hex[] = "0123456789ABCDEF";
                // Two hex digits, high one first: 0x1F becomes \x1F.
                out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
            } else {
                out += c;
            }
            // The quote has been added once above; this second one doubles it, so a"b prints as
            // "a""b".
            if (c == '"') {
                out += '"';
            }
        }
        return out + "\"";
    }
    }
    return "";
}

std::optional<CellAddress> parse_cell_address(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') {
        ++i;
    }
    long column = 0;
    const std::size_t letters = i;
    // Up to four letters are read though three are the limit, so that a fourth is noticed and
    // refused below; the bound also keeps `column` small for long words.
    while (i < text.size() && i - letters < 4 && std::isalpha(static_cast<unsigned char>(text[i]))) {
        // Letters are digits from 1 to 26 in base 26: AB is 1 * 26 + 2 = 28, and XFD is 24 * 676 +
        // 6 * 26 + 4 = 16384, the last column.
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        ++i;
    }
    if (i == letters || i - letters > 3) {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == '$') {
        ++i;
    }
    const std::size_t digits = i;
    long row = 0;
    // At most eight digits are read, which keeps `row` from overflowing; a ninth is left over and
    // fails the check for the end of the text.
    while (i < text.size() && i - digits < 8 && std::isdigit(static_cast<unsigned char>(text[i]))) {
        row = row * 10 + (text[i] - '0');
        ++i;
    }
    // The test for missing digits comes first, since text[digits] may lie past the end otherwise.
    // Refusing a leading zero also rules out row 0.
    if (i == digits || i != text.size() || text[digits] == '0' || row > max_rows || column > max_columns) {
        return std::nullopt;
    }
    return CellAddress{static_cast<int>(row), static_cast<int>(column)};
}

CellAddress cell(std::string_view name) {
    const auto address = parse_cell_address(name);
    if (!address) {
        throw std::invalid_argument(std::string(name) + " is not a cell of the sheet");
    }
    return *address;
}

std::optional<CellRange> parse_cell_range(std::string_view text) {
    const auto colon = text.find(':');
    // Without a colon substr takes the whole text, so a single address goes the same way as the
    // first corner of a range.
    const auto first = parse_cell_address(text.substr(0, colon));
    if (!first) {
        return std::nullopt;
    }
    if (colon == std::string_view::npos) {
        return CellRange{*first, *first};
    }
    const auto last = parse_cell_address(text.substr(colon + 1));
    if (!last) {
        return std::nullopt;
    }
    // Rows and columns are ordered separately, so any two opposite corners will do: B9:C7 becomes
    // B7:C9.
    return CellRange{{std::min(first->row, last->row), std::min(first->column, last->column)},
                     {std::max(first->row, last->row), std::max(first->column, last->column)}};
}

std::string cell_name(CellAddress address) {
    std::string letters;
    // Takes off the last letter each time; the c - 1 is there because the letters count from 1 and
    // have no zero. 28 gives B, then (28 - 1) / 26 = 1 gives A, hence AB; 26 gives Z and stops.
    for (int c = address.column; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(address.row);
}

std::string range_name(const CellRange& range) {
    return single_cell(range) ? cell_name(range.first) : cell_name(range.first) + ":" + cell_name(range.last);
}

// An empty value still leaves an entry in the map; it does not remove the cell.
void set_value(Sheet& sheet, CellAddress address, Value value) {
    Cell& cell = sheet.cells[address];
    cell = Cell{};
    cell.value = std::move(value);
}

void set_formula(Sheet& sheet, CellAddress address, std::string formula) {
    Cell& cell = sheet.cells[address];
    // The old value goes too: until the formula is calculated the cell reads as empty.
    cell = Cell{};
    cell.formula = std::move(formula);
    cell.state = CellState::pending;
}

namespace {

// Typed-in constants as Excel reads them: a number, TRUE/FALSE, a text in double
// quotes ("" inside stands for one quote), or any other text as it stands.
Value parse_constant(std::string_view input) {
    while (!input.empty() && (input.front() == ' ' || input.front() == '\t')) {
        input.remove_prefix(1);
    }
    while (!input.empty() && (input.back() == ' ' || input.back() == '\t' || input.back() == '\r')) {
        input.remove_suffix(1);
    }
    if (input.empty()) {
        return Value{};
    }
    // Quotes force a text: "79" in quotes stays a text where a bare 79 becomes a number. A single
    // quote mark on its own is too short for this and ends up as plain text.
    if (input.size() >= 2 && input.front() == '"' && input.back() == '"') {
        std::string text;
        for (std::size_t i = 1; i + 1 < input.size(); ++i) {
            text += input[i];
            // The first quote of a pair has been kept, so the second is skipped.
            if (input[i] == '"' && input[i + 1] == '"' && i + 2 < input.size()) {
                ++i;
            }
        }
        return text_value(from_utf8(text));
    }
    double x = 0;
    // from_chars takes no leading plus sign, so it is stepped over.
    const char* begin = input.data() + (input.front() == '+' ? 1 : 0);
    const auto result = std::from_chars(begin, input.data() + input.size(), x);
    // The number must use up the whole input, so 12abc stays a text. from_chars also reads words
    // such as inf and nan; the finite check leaves those as texts, and 1e999 fails as out of
    // range.
    if (result.ec == std::errc() && result.ptr == input.data() + input.size() && std::isfinite(x)) {
        return number_value(x);
    }
    if (input == "TRUE" || input == "FALSE") {
        return boolean_value(input == "TRUE");
    }
    return text_value(from_utf8(input));
}

}  // namespace

void set_cell(Sheet& sheet, CellAddress address, std::string_view input) {
    std::size_t start = input.find_first_not_of(" \t");
    // Only an equals sign as the first character after blanks makes a formula; a quoted "=A1"
    // begins with a quote and is stored as text.
    if (start != std::string_view::npos && input[start] == '=') {
        std::string formula(input.substr(start));
        while (!formula.empty() && (formula.back() == ' ' || formula.back() == '\t' || formula.back() == '\r')) {
            formula.pop_back();
        }
        set_formula(sheet, address, std::move(formula));
    } else {
        set_value(sheet, address, parse_constant(input));
    }
}

void set_cells(Sheet& sheet, CellAddress top_left,
               std::initializer_list<std::initializer_list<std::string_view>> rows) {
    int row = top_left.row;
    for (const auto& inputs : rows) {
        // Each row starts again at the left column, so rows may differ in length. An empty input
        // overwrites its cell with an empty constant.
        int column = top_left.column;
        for (std::string_view input : inputs) {
            set_cell(sheet, {row, column++}, input);
        }
        ++row;
    }
}

bool write_cell(Sheet& sheet, int row, int column, Value value) {
    if (row < 1 || row > max_rows || column < 1 || column > max_columns) {
        return false;
    }
    Cell& cell = sheet.cells[CellAddress{row, column}];
    // Reset in place: references to this cell held by a running calculation stay valid, but they
    // now see a constant with no formula. The mark is set after the reset, which would clear it.
    cell = Cell{};
    cell.value = std::move(value);
    cell.written = true;
    return true;
}

// The pointer leads into the sheet's map and is good as long as the cell stays there.
const Cell* find_cell(const Sheet& sheet, CellAddress address) {
    const auto found = sheet.cells.find(address);
    return found == sheet.cells.end() ? nullptr : &found->second;
}

Value cell_value(const Sheet& sheet, CellAddress address) {
    const Cell* cell = find_cell(sheet, address);
    return cell == nullptr ? Value{} : cell->value;
}

std::uintptr_t new_sheet_id() {
    // Small numbers, as Excel's ids are opaque: any distinct non-zero ones will do.
    static std::atomic<std::uintptr_t> last{0x5A00};
    // Incremented before use, so the first id is 0x5A01. The counter is atomic so that sheets made
    // on different threads get different ids.
    return ++last;
}

bool same_name(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
    // casts are needed since tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string sheet_title(const Sheet& sheet) { return "[" + sheet.book + "]" + sheet.name; }

// `book` and `name` are written only on success.
bool parse_sheet_title(std::string_view title, std::string& book, std::string& name) {
    std::string unquoted;
    if (title.size() >= 2 && title.front() == '\'' && title.back() == '\'') {
        for (std::size_t i = 1; i + 1 < title.size(); ++i) {
            unquoted += title[i];
            if (title[i] == '\'' && title[i + 1] == '\'') {
                ++i;
            }
        }
        title = unquoted;
    }
    // Neither a book nor a sheet name can hold a bracket.
    const auto close = title.find(']');
    // A position below 2 means an empty book, as in []Sheet1, and a bracket at the very end an
    // empty sheet name.
    if (title.empty() || title.front() != '[' || close == std::string_view::npos || close < 2 ||
        close + 1 == title.size() || title.find_first_of("[]", close + 1) != std::string_view::npos) {
        return false;
    }
    // In [Book1.xlsx]Sheet2 the bracket closes at position 11, so the book is the 10 characters
    // from position 1 and the sheet starts at 12.
    book = std::string(title.substr(1, close - 1));
    name = std::string(title.substr(close + 1));
    return true;
}

Sheet* find_sheet(Workspace& workspace, std::string_view book, std::string_view name) {
    for (Sheet& sheet : workspace.sheets) {
        if (same_name(sheet.book, book) && same_name(sheet.name, name)) {
            return &sheet;
        }
    }
    return nullptr;
}

Sheet& add_sheet(Workspace& workspace, std::string_view book, std::string_view name) {
    if (Sheet* found = find_sheet(workspace, book, name)) {
        // An existing sheet keeps its own spelling, even when the asked name differs in letter
        // case.
        return *found;
    }
    Sheet& sheet = workspace.sheets.emplace_back();
    sheet.book = std::string(book);
    sheet.name = std::string(name);
    return sheet;
}

namespace {

// Folds letters just as same_name does, so two names get equal keys exactly when same_name holds;
// the two must change together.
std::string folded(std::string_view name) {
    std::string s(name);
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

SheetIndex::SheetIndex(Workspace& workspace) : workspace_(workspace) {
    for (Sheet& sheet : workspace.sheets) {
        // emplace leaves an existing key alone, so of two sheets with the same name the first one
        // counts, as in find_sheet.
        sheets_.emplace(std::pair(folded(sheet.book), folded(sheet.name)), &sheet);
    }
}

Sheet& SheetIndex::add(std::string_view book, std::string_view name) {
    // One lookup serves both finding and adding: a new key gets a null place, filled in below once
    // the sheet exists. The pointers stay good because the workspace keeps its sheets in a list.
    const auto [place, added] = sheets_.try_emplace(std::pair(folded(book), folded(name)), nullptr);
    if (added) {
        Sheet& sheet = workspace_.sheets.emplace_back();
        sheet.book = std::string(book);
        sheet.name = std::string(name);
        place->second = &sheet;
    }
    return *place->second;
}

void activate(Workspace& workspace, const Sheet& sheet) {
    std::size_t place = 0;
    for (const Sheet& s : workspace.sheets) {
        // Compared by address, not by name: a copy of a sheet matches nothing and leaves the
        // active sheet as it was.
        if (&s == &sheet) {
            workspace.active = place;
        }
        ++place;
    }
}

Sheet* active_sheet(Workspace& workspace) {
    // Covers the empty workspace too, where place 0 does not exist. A list has no indexing, so the
    // sheet is reached by walking.
    if (workspace.active >= workspace.sheets.size()) {
        return nullptr;
    }
    return &*std::next(workspace.sheets.begin(), static_cast<std::ptrdiff_t>(workspace.active));
}
