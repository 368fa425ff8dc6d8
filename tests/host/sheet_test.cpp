/*
 * Exercises the host's sheet model: parsing addresses, showing values, reading sheets from text,
 * writing cells from outside and turning values into XLOPER12 records. Most tests fill a Sheet or
 * a Workspace of their own and compare cell values or the exact printed text, so a change of
 * spacing or wording in the printers shows up here. Rows and columns count from 1. The readers do
 * not stop at a bad line; they append a reason to a list, and the tests compare both the cells
 * kept and the reasons. No formula is calculated here.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "xloper/xloper12.h"
#include "host/records.h"
#include "host/sheet.h"
#include "host/sheet_file.h"

namespace {

// Column letters count in base 26 without a zero: ZZ is 26*26+26 = 702, AAA is 676+26+1 = 703, and
// XFD is 24*676+6*26+4 = 16384, the last column.
TEST(Sheet, CellAddressesCoverExactlyTheSheet) {
    const struct {
        const char* text;
        int row;
        int column;
    } valid[] = {
        {"A1", 1, 1}, {"$B$7", 7, 2}, {"b7", 7, 2}, {"Z1", 1, 26}, {"AA10", 10, 27},
        {"ZZ1", 1, 702}, {"AAA1", 1, 703}, {"XFD1048576", 1048576, 16384},
    };
    for (const auto& c : valid) {
        const auto a = parse_cell_address(c.text);
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->row, c.row) << c.text;
        EXPECT_EQ(a->column, c.column) << c.text;
        // An address holds row and column but no spelling: $B$7 and b7 both parse to 7, 2, so they
        // cannot print back as they were written and are left out of the round trip.
        if (c.text[0] != '$' && c.text[0] != 'b') {
            EXPECT_EQ(cell_name(*a), c.text);
        }
    }
    // XFE1 and A1048577 lie one step past the last column and row. A01, "A1 " and A1B start like
    // an address, so the parser must account for the whole text, not only its beginning.
    for (const char* text : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "A99999999", "ABCD1", "A1B", "$$A1",
                             "A$$1", "A-1", "A1 "}) {
        EXPECT_FALSE(parse_cell_address(text)) << text;
    }
    EXPECT_EQ(range_name(*parse_cell_range("C3:A1")), "A1:C3");
    // Rows and columns are ordered separately: here the top row comes from the second corner and
    // the left column from the first, so swapping whole corners would not be enough.
    EXPECT_EQ(range_name(*parse_cell_range("A3:C1")), "A1:C3");
}

// With 15 significant digits 419.15500646344225 loses its last two; with 0 it keeps all that are
// needed, and 0.1 still shows as 0.1. A quote inside a text is doubled, control characters are
// escaped, and an error code without a name shows its number.
TEST(Sheet, ValuesShowAsExcelShowsThem) {
    const struct {
        Value value;
        int digits;
        const char* shown;
    } cases[] = {
        {number_value(419.15500646344225), 15, "419.155006463442"},
        {number_value(419.15500646344225), 0, "419.15500646344225"},
        {number_value(0.1), 0, "0.1"},
        {number_value(-0.0), 15, "0"},
        {number_value(1e-20), 15, "1e-20"},
        {text_value(u"N2"), 15, "\"N2\""},
        {text_value(u"say \"hi\""), 15, "\"say \"\"hi\"\"\""},
        {text_value(u"давление"), 15, "\"давление\""},
        {text_value(u"a\tb\r\nc\x01"), 15, "\"a\\tb\\r\\nc\\x01\""},
        {boolean_value(true), 15, "TRUE"},
        {Value{}, 15, ""},
        {error_value(xlerrValue), 15, "#VALUE!"},
        {error_value(xlerrNum), 15, "#NUM!"},
        {error_value(xlerrNA), 15, "#N/A"},
        {error_value(xlerrDiv0), 15, "#DIV/0!"},
        {error_value(99), 15, "#ERR99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_value(c.value, c.digits), c.shown);
    }
}

TEST(Sheet, ReadsCellsFromText) {
    std::istringstream in(
        "\xEF\xBB\xBF# water at 10 bar\n"
        "A1: 10\r\n"
        "\n"
        "  B1 :  \"N2\"  \n"
        "C1: =h_pt(A1; 100)\n"
        "D1: O2\n"
        "E1: -1.5e3\n"
        "F1: TRUE\n"
        "G1: \"10\"\n"
        "H1: давление\n"
        "A2 10\n"
        "XFE1: 3\n"
        "B2:\n");
    Sheet sheet;
    std::vector<std::string> errors;
    read_sheet(in, sheet, errors);
    EXPECT_EQ(cell_value(sheet, {1, 1}), number_value(10));
    EXPECT_EQ(cell_value(sheet, {1, 2}), text_value(u"N2"));
    EXPECT_EQ(find_cell(sheet, {1, 3})->formula, "=h_pt(A1; 100)");
    // Reading only stores the formula; the cell stays pending until something calculates it.
    EXPECT_EQ(find_cell(sheet, {1, 3})->state, CellState::pending);
    EXPECT_EQ(cell_value(sheet, {1, 4}), text_value(u"O2"));
    EXPECT_EQ(cell_value(sheet, {1, 5}), number_value(-1500));
    EXPECT_EQ(cell_value(sheet, {1, 6}), boolean_value(true));
    // The quotes make this a text, while the bare 10 in A1 became a number.
    EXPECT_EQ(cell_value(sheet, {1, 7}), text_value(u"10"));
    EXPECT_EQ(cell_value(sheet, {1, 8}), text_value(u"давление"));
    // "B2:" with nothing after the colon is accepted as an empty cell and adds no reason to the
    // errors.
    EXPECT_EQ(cell_value(sheet, {2, 2}), Value{});
    EXPECT_EQ(errors, (std::vector<std::string>{"line 11: expected CELL: CONTENT",
                                                "line 12: XFE1 is not a cell of the sheet"}));
}

// A sheet name alone on a line holds for the lines after it, while a name before an address holds
// for that line only. So D5 lands on [Other.xlsx]Sheet1, although the line before it names My
// Book.xlsx. In a quoted name '' stands for one quote.
TEST(Sheet, SheetFilesNameTheBookAndSheetOfEachCell) {
    std::istringstream in(
        "A1: 1\n"
        "[Other.xlsx]Sheet1\n"
        "B2: 2\n"
        "[Book1.xlsx]Sheet2!C3: =X_Y()\n"
        "'[My Book.xlsx]It''s mine'!D4: 4\n"
        "D5: 5\n"
        "[book1.XLSX]sheet1!E6: 6\n"
        "[Book1.xlsx]\n"
        "[Book1.xlsx]Sheet[2]\n"
        "Sheet2!A1: 7\n");
    Workspace books;
    std::vector<std::string> errors;
    read_sheets(in, books, errors);
    std::ostringstream out;
    // Cells print sheet by sheet, so E6, read late, comes right after A1. The formula in C3 has no
    // value yet, which leaves its value column empty between two tabs.
    print_cells(out, books, 15);
    // Cells before any sheet name are on [Book1.xlsx]Sheet1; names match ignoring case.
    EXPECT_EQ(out.str(),
              "[Book1.xlsx]Sheet1!A1\t1\n"
              "[Book1.xlsx]Sheet1!E6\t6\n"
              "[Other.xlsx]Sheet1!B2\t2\n"
              "[Other.xlsx]Sheet1!D5\t5\n"
              "[Book1.xlsx]Sheet2!C3\t\t=X_Y()\n"
              "[My Book.xlsx]It's mine!D4\t4\n");
    EXPECT_EQ(errors, (std::vector<std::string>{"line 8: [Book1.xlsx] is not a sheet name such as [Book1.xlsx]Sheet1",
                                                "line 9: [Book1.xlsx]Sheet[2] is not a sheet name such as [Book1.xlsx]Sheet1",
                                                "line 10: Sheet2!A1 is not a cell of the sheet"}));
    // Until activate is called, the first sheet is the active one.
    EXPECT_EQ(active_sheet(books), &books.sheets.front());
    Sheet* mine = find_sheet(books, "my book.xlsx", "IT'S MINE");
    ASSERT_NE(mine, nullptr);
    activate(books, *mine);
    EXPECT_EQ(active_sheet(books), mine);
    EXPECT_EQ(sheet_title(*mine), "[My Book.xlsx]It's mine");
}

// Reasons for refused lines are kept for the first thousand, the rest counted: a file
// of millions of bad lines must not fill memory with them.
TEST(Sheet, CountsRefusedLinesBeyondAThousand) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "x\n";
    }
    std::istringstream in(text + "A1: 1\n");
    Sheet sheet;
    std::vector<std::string> errors;
    read_sheet(in, sheet, errors);
    // 1000 reasons and one closing line that counts the other 5000 - 1000 = 4000.
    ASSERT_EQ(errors.size(), 1001u);
    EXPECT_EQ(errors[999], "line 1000: expected CELL: CONTENT");
    EXPECT_EQ(errors.back(), "and 4000 more lines refused");
    // The good line after all the refused ones is still read: reaching the limit stops the
    // collecting, not the reading.
    EXPECT_EQ(cell_value(sheet, cell("A1")), number_value(1));
}

TEST(Sheet, CellsWrittenFromOutsideReplaceFormulasAndAreMarked) {
    Sheet sheet;
    set_cell(sheet, {6, 2}, "=X_Y(A1:B2)");
    EXPECT_TRUE(write_cell(sheet, 6, 2, text_value(u"N2")));
    EXPECT_TRUE(write_cell(sheet, 6, 3, number_value(76.5)));
    // Row 0 and the column after the last are refused with false, and the printed text below shows
    // that they left no cell behind.
    EXPECT_FALSE(write_cell(sheet, 0, 3, number_value(1)));
    EXPECT_FALSE(write_cell(sheet, 1, max_columns + 1, number_value(1)));
    EXPECT_EQ(find_cell(sheet, {6, 2})->formula, "");
    std::ostringstream out;
    print_cells(out, sheet, 15);
    EXPECT_EQ(out.str(), "B6\t\"N2\"\t(written by a worksheet function)\nC6\t76.5\t(written by a worksheet function)\n");
}

// Widths count characters, not UTF-8 bytes: давление takes 8 columns though it is 16 bytes long,
// so C starts at 3 + 8 + 2 = 13 in each line. The grid begins at the first used row and column,
// and shows texts without quotes.
TEST(Sheet, GridLinesUpColumns) {
    Sheet sheet;
    set_cell(sheet, {2, 2}, "\"давление\"");
    set_cell(sheet, {3, 3}, "1.5");
    std::ostringstream out;
    print_grid(out, sheet, 15);
    EXPECT_EQ(out.str(),
              "   B         C\n"
              "2  давление\n"
              "3            1.5\n");
}

TEST(Records, ValuesSurviveTheTripThroughARecord) {
    const Value values[] = {number_value(-2.5), text_value(u"Ωmega 𝄞"), text_value(u""), boolean_value(true),
                            error_value(xlerrNA)};
    for (const Value& v : values) {
        // The record points to text kept in the storage, so the storage has to outlive each use of
        // the record.
        RecordStorage storage;
        XLOPER12 record{};
        set_value_record(record, v, storage);
        EXPECT_EQ(record_value(record), v) << format_value(v);
    }
    RecordStorage storage;
    XLOPER12 record{};
    set_value_record(record, Value{}, storage);
    EXPECT_EQ(record.xltype, xltypeNil);
    const std::u16string long_text(40000, u'x');
    set_value_record(record, text_value(long_text), storage);
    // The first character of a record's text is its length and the text starts at index 1. A text
    // of 40,000 is cut to the limit, which puts the closing zero at max_text_length + 1.
    EXPECT_EQ(record.val.str[0], max_text_length);
    EXPECT_EQ(record.val.str[max_text_length + 1], 0);
}

}  // namespace
