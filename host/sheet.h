// The host's worksheets: cells addressed by 1-based row and column, each holding a
// constant or a formula and, once calculated, the formula's value; every sheet named
// by its workbook and its own name, as Excel names it ("[Book1.xlsx]Sheet2"); the open
// workbooks as one list of sheets with one of them active.
#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A cell value as Excel keeps it. Errors carry Excel's error number (xlerrValue, ...).
enum class ValueKind { empty, number, text, boolean, error };

struct Value {
    ValueKind kind = ValueKind::empty;
    double number = 0;  // also 0 or 1 for a boolean
    std::u16string text;
    std::int32_t error = 0;
};

Value number_value(double x);
Value text_value(std::u16string text);
Value boolean_value(bool b);
Value error_value(std::int32_t error);
bool operator==(const Value& a, const Value& b);

// Excel's display of a value: numbers with `digits` significant digits (0: the
// shortest form that reads back exactly), texts in double quotes with inner quotes
// doubled and control characters written \t, \n, \r, \xNN, TRUE/FALSE, #VALUE! and the other error names, "" for empty.
std::string format_value(const Value& value, int digits = 15);
// "#VALUE!" for xlerrValue, ...; "#ERR<n>" for a number Excel does not use.
std::string error_name(std::int32_t error);

inline constexpr int max_rows = 1048576;
inline constexpr int max_columns = 16384;

struct CellAddress {
    int row = 0;     // 1-based
    int column = 0;  // 1-based
    auto operator<=>(const CellAddress&) const = default;
};

struct CellRange {
    CellAddress first;  // top left
    CellAddress last;   // bottom right
    bool operator==(const CellRange&) const = default;
};

inline bool single_cell(const CellRange& r) { return r.first == r.last; }
inline bool contains(const CellRange& r, CellAddress a) {
    return a.row >= r.first.row && a.row <= r.last.row && a.column >= r.first.column && a.column <= r.last.column;
}

// "B7", "$B$7", "b7"; nothing for other texts and for cells beyond XFD1048576.
std::optional<CellAddress> parse_cell_address(std::string_view text);
// The address of a cell name that is known to be valid, for tests and tools:
// cell("B7"); throws std::invalid_argument for any other text.
CellAddress cell(std::string_view name);
// "B7:C9" or a single address; the corners are put in order.
std::optional<CellRange> parse_cell_range(std::string_view text);
std::string cell_name(CellAddress address);
std::string range_name(const CellRange& range);

enum class CellState {
    constant,    // a value typed in or written from outside
    pending,     // a formula not calculated yet
    evaluating,  // a formula being calculated: reaching it again is a cycle
    done,        // a formula with its value
};

struct Cell {
    std::string formula;  // the formula text with its "=", empty for a constant
    Value value;
    std::string message;  // why the formula's value is an error, when the host knows
    CellState state = CellState::constant;
    bool written = false;  // set from outside during a recalculation
};

// A new id for a sheet, as Excel gives one to each sheet it opens (never 0).
std::uintptr_t new_sheet_id();

// Cells in reading order: row by row, left to right. The map never drops a cell while a
// recalculation runs, so references to cells stay valid across writes.
struct Sheet {
    std::string book = "Book1.xlsx";
    std::string name = "Sheet1";
    // Excel's id of the sheet in references to it (xltypeRef); a copy keeps it.
    std::uintptr_t id = new_sheet_id();
    std::map<CellAddress, Cell> cells;
};

// The open workbooks: their sheets in the order they were opened, each workbook's in
// its own order. Sheets keep their place in memory while others are added.
struct Workspace {
    std::list<Sheet> sheets;
    std::size_t active = 0;  // the active sheet of the active workbook, by its place
};

// "[Book1.xlsx]Sheet2", the name Excel gives a sheet in references and xlSheetNm.
std::string sheet_title(const Sheet& sheet);
// The book and sheet of a title "[Book]Sheet", also quoted as in a formula
// ('[My Book.xlsx]My Sheet', with '' for a quote); false for any other text.
bool parse_sheet_title(std::string_view title, std::string& book, std::string& name);
// Names of books and sheets are the same when they differ at most in ASCII letter case,
// as Excel compares them.
bool same_name(std::string_view a, std::string_view b);
// The sheet of that book and name, or null.
Sheet* find_sheet(Workspace& workspace, std::string_view book, std::string_view name);
// The sheet of that book and name, added empty at the end when there is none.
Sheet& add_sheet(Workspace& workspace, std::string_view book, std::string_view name);
// Finds and adds sheets as find_sheet and add_sheet do, in time that does not grow with
// the number of sheets, for readers of files that may name very many. Valid while the
// workspace gets no sheets but through it.
class SheetIndex {
public:
    explicit SheetIndex(Workspace& workspace);
    Sheet& add(std::string_view book, std::string_view name);

private:
    Workspace& workspace_;
    std::map<std::pair<std::string, std::string>, Sheet*> sheets_;  // by names in ASCII lower case
};
// Makes `sheet`, one of the workspace's, the active one.
void activate(Workspace& workspace, const Sheet& sheet);
// The active sheet; null when the workspace has no sheets.
Sheet* active_sheet(Workspace& workspace);

void set_value(Sheet& sheet, CellAddress address, Value value);
// `formula` begins with "=".
void set_formula(Sheet& sheet, CellAddress address, std::string formula);
// A constant, or a formula when `input` begins with "=" (the sheet file's cell syntax).
void set_cell(Sheet& sheet, CellAddress address, std::string_view input);
// Fills a block of cells from its top-left cell, row by row, each in the sheet file's
// syntax: set_cells(sheet, cell("A1"), {{"N2", "79"}, {"O2", "21"}}).
void set_cells(Sheet& sheet, CellAddress top_left,
               std::initializer_list<std::initializer_list<std::string_view>> rows);
// Sets a cell from outside while a recalculation may be running (worksheet functions
// that write cells through automation). The value replaces whatever the cell held,
// formula included, and the printed sheet marks it as written. False, and nothing
// written, for a position outside the sheet.
bool write_cell(Sheet& sheet, int row, int column, Value value);

const Cell* find_cell(const Sheet& sheet, CellAddress address);
// The cell's value; empty for a cell that holds nothing.
Value cell_value(const Sheet& sheet, CellAddress address);
