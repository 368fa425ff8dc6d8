// Reading .xlsx workbooks: every kind of cell the format stores, and files the host
// must refuse with a reason rather than misread.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "xloper/xloper12.h"
#include "host/workbook_xlsx.h"

namespace {

namespace fs = std::filesystem;

// Both fields are pasted into the XML unescaped, so a test can write any cell markup, broken
// content included, but must escape special characters itself.
struct SheetXml {
    std::string name;
    std::string rows;  // the <sheetData> content
};

// A workbook of the given sheets, with the shared strings given.
fs::path write_workbook(const std::string& name, const std::vector<SheetXml>& sheets, const std::string& shared = "") {
    // The process id keeps test programs running at the same time from overwriting each other's
    // files; within one program the names have to differ.
    const fs::path path = fs::temp_directory_path() / ("kalvora_workbook_test_" + std::to_string(getpid()) + name);
    fs::remove(path);
    int status = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    // Adds one member to the archive. The content is often a temporary that is gone before the
    // archive is written, hence the copy, and it comes from malloc because libzip releases it with
    // free.
    const auto add = [&](const std::string& member, const std::string& content) {
        // libzip reads the buffer when the archive is closed, and then frees it.
        void* copy = std::malloc(content.size());
        std::memcpy(copy, content.data(), content.size());
        zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
        zip_file_add(archive, member.c_str(), source, ZIP_FL_OVERWRITE);
    };
    // One number ties the parts of a sheet together: the second has r:id rId2, the relationship
    // rId2 targets worksheets/sheet2.xml, and the member is stored under that name below xl/. A
    // reader follows that path from name to cells.
    std::string list, relations;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        list += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        add("xl/worksheets/sheet" + n + ".xml", "<worksheet><sheetData>" + sheets[i].rows + "</sheetData></worksheet>");
    }
    // The r prefix must be declared, or r:id would not be well-formed to a parser that knows
    // namespaces.
    add("xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets>)" + list + "</sheets></workbook>");
    add("xl/_rels/workbook.xml.rels", "<Relationships>" + relations + "</Relationships>");
    // Without shared strings the member is left out altogether, so a cell with t="s" then points
    // to a string that does not exist.
    if (!shared.empty()) {
        add("xl/sharedStrings.xml", "<sst>" + shared + "</sst>");
    }
    // The members are compressed and written only here; before this call there is no file to read.
    zip_close(archive);
    return path;
}

// One cell for each way of storing a value: shared string, plain number, formula text, inline
// string, error, boolean, and a formula with a number.
TEST(WorkbookXlsx, ReadsEveryKindOfCell) {
    const fs::path path = write_workbook(
        "kinds.xlsx", {{"S",
        R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1"><v>2.5</v></c>)"
        R"(<c r="C1" t="str"><f>h_pt(B1,100)</f><v>#NUM!</v></c><c r="D1" t="inlineStr"><is><t>in line</t></is></c>)"
        R"(<c r="E1" t="e"><v>#N/A</v></c><c r="F1" t="b"><v>1</v></c><c r="G1" s="1"/></row>)"
        R"(<row r="3"><c r="B3"><f>B1*2</f><v>5</v></c></row>)"}},
        R"(<si><t>first</t></si><si><r><t>N</t></r><r><t>2</t></r></si>)");
    std::vector<std::string> sheets;
    std::vector<XlsxCell> cells;
    std::string error;
    ASSERT_TRUE(read_xlsx(path.string(), sheets, cells, error)) << error;
    EXPECT_EQ(sheets, std::vector<std::string>{"S"});
    EXPECT_EQ(cells[0].sheet, "S");
    ASSERT_EQ(cells.size(), 7u);  // the formatted empty G1 is no cell
    // Shared strings count from zero, so index 1 is the second one, and its two formatted runs N
    // and 2 are joined into a single text.
    EXPECT_EQ(cells[0].value, text_value(u"N2"));
    EXPECT_EQ(cells[1].value, number_value(2.5));
    // The file stores formulas without the equals sign; the reader puts it in front and leaves the
    // comma as it is.
    EXPECT_EQ(cells[2].formula, "=h_pt(B1,100)");
    // The type attribute decides, not the look of the text: with t="str" #NUM! stays a text, while
    // #N/A with t="e" becomes an error value.
    EXPECT_EQ(cells[2].value, text_value(u"#NUM!"));
    EXPECT_EQ(cells[3].value, text_value(u"in line"));
    EXPECT_EQ(cells[4].value, error_value(xlerrNA));
    EXPECT_EQ(cells[5].value, boolean_value(true));
    EXPECT_EQ(cells[6].address, cell("B3"));
    EXPECT_EQ(cells[6].value, number_value(5));
    fs::remove(path);
}

// Each reason names the cell where there is a valid address, so that a user can find it in the
// workbook. The shared formula here carries only its group number, no formula text that could be
// kept. 12abc begins with a number, but a number has to fill the whole value.
TEST(WorkbookXlsx, RefusesWhatItCannotRead) {
    const struct {
        const char* name;
        std::string rows;
        const char* reason;
    } cases[] = {
        {"shared.xlsx", R"(<row r="1"><c r="A2"><f t="shared" si="0"/><v>1</v></c></row>)", "A2 holds a shared formula"},
        {"index.xlsx", R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)", "A1 names a missing shared string"},
        {"address.xlsx", R"(<row r="1"><c r="A0"><v>1</v></c></row>)", "a cell without a valid address"},
        {"number.xlsx", R"(<row r="1"><c r="C4"><v>12abc</v></c></row>)", "C4 holds no number"},
    };
    for (const auto& c : cases) {
        const fs::path path = write_workbook(c.name, {{"S", c.rows}});
        std::vector<std::string> sheets;
        std::vector<XlsxCell> cells;
        std::string error;
        EXPECT_FALSE(read_xlsx(path.string(), sheets, cells, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        fs::remove(path);
    }
    const fs::path text = fs::temp_directory_path() / "kalvora_workbook_test_plain.xlsx";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // read_xlsx opens the file.
    std::ofstream(text) << "A1: 1\n";
    std::vector<std::string> sheets;
    std::vector<XlsxCell> cells;
    std::string error;
    EXPECT_FALSE(read_xlsx(text.string(), sheets, cells, error));
    EXPECT_NE(error.find("not a zip"), std::string::npos) << error;
    fs::remove(text);
}

// The limits count what the members inflate to, all of them together: two sheets
// within the ratio may still be too much for the workbook.
TEST(WorkbookXlsx, RefusesMembersThatInflateBeyondTheLimits) {
    std::string rows;
    // Each sheet gets 44,676 bytes of rows: more than the 1 KiB floor and less than the 1 MiB one
    // used below. The factor 7919 spreads the values over 0 to 999 without a repeat.
    for (int row = 1; row <= 1000; ++row) {
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
                std::to_string(row * 7919 % 1000) + "</v></c></row>";
    }
    const fs::path path = write_workbook("limits.xlsx", {{"One", rows}, {"Two", rows}});
    // The limits are, in order, the bytes all members may hold together, the ratio to the
    // compressed size, and the size a member may reach whatever its ratio. With 3/2 of the rows
    // the total is 67,014 bytes: the first sheet fits, and the second brings the sum to over
    // 89,000 and is the one named.
    const struct {
        XlsxLimits limits;
        std::string reason;  // empty: read
    } cases[] = {
        {{}, ""},
        {{1 << 20, 1, 1 << 10}, "xl/worksheets/sheet1.xml claims to inflate to "},
        {{1 << 20, 1, 1 << 10}, " compressed bytes: a member may inflate to 1 times its compressed size, at least"},
        {{rows.size() * 3 / 2, 200, 1 << 20}, "xl/worksheets/sheet2.xml claims to inflate to "},
        {{rows.size() * 3 / 2, 200, 1 << 20}, "the members of a workbook may hold " + std::to_string(rows.size() * 3 / 2)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> sheets;
        std::vector<XlsxCell> cells;
        std::string error;
        EXPECT_EQ(read_xlsx(path.string(), sheets, cells, error, c.limits), c.reason.empty()) << error;
        // An empty reason is found in any string, so for the case that must succeed this line asks
        // nothing and the one above decides.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    fs::remove(path);
}

// The empty sheet has no cell to mention it, which is why read_xlsx hands back the sheet names as
// a list of their own; load_xlsx needs both lists.
TEST(WorkbookXlsx, OpensAsOneWorkbookWithItsSheetsInOrder) {
    const fs::path path = write_workbook("sheets.xlsx", {{"Steam", R"(<row r="1"><c r="A1"><v>10</v></c></row>)"},
                                                         {"Empty", ""},
                                                         {"Gas", R"(<row r="2"><c r="B2"><f>A1+1</f><v>1</v></c></row>)"}});
    std::vector<std::string> sheets;
    std::vector<XlsxCell> cells;
    std::string error;
    ASSERT_TRUE(read_xlsx(path.string(), sheets, cells, error)) << error;
    // The file can go now, since load_xlsx builds the workspace from the two lists alone.
    fs::remove(path);
    EXPECT_EQ(sheets, (std::vector<std::string>{"Steam", "Empty", "Gas"}));
    Workspace workspace;
    // The book name in the titles is the one given here, not the name of the temporary file.
    load_xlsx("plant.xlsx", sheets, cells, workspace);
    ASSERT_EQ(workspace.sheets.size(), 3u);
    std::vector<std::string> titles;
    for (const Sheet& sheet : workspace.sheets) {
        titles.push_back(sheet_title(sheet));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"[plant.xlsx]Steam", "[plant.xlsx]Empty", "[plant.xlsx]Gas"}));
    EXPECT_EQ(active_sheet(workspace)->name, "Steam");
    EXPECT_EQ(cell_value(*find_sheet(workspace, "plant.xlsx", "Steam"), cell("A1")), number_value(10));
    EXPECT_EQ(find_cell(*find_sheet(workspace, "plant.xlsx", "Gas"), cell("B2"))->formula, "=A1+1");
}

// A calculated 419.77415185096331 rounds at 15 digits to the cached 419.774151850963 and matches,
// while 419.7741518510 already differs in the 12th digit. Values of different kinds do not match,
// as the number 1 and the text 1 show; the exception is a NaN, which matches #NUM! both as an
// error and as a text.
TEST(WorkbookXlsx, CalculatedValuesMatchWhatTheFileCaches) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Value calculated, cached;
        bool matches;
    } cases[] = {
        {number_value(nan), text_value(u"#NUM!"), true},  // a NaN shows as #NUM!, cached as its text
        {number_value(nan), error_value(xlerrNum), true},
        {error_value(xlerrValue), text_value(u"#NUM!"), false},
        {number_value(419.77415185096331), number_value(419.774151850963), true},
        {number_value(419.7741518510), number_value(419.774151850963), false},
        {number_value(0), number_value(0), true},
        {text_value(u"X_Y"), text_value(u"X_Y"), true},
        {text_value(u"X_Y"), text_value(u"Y_X"), false},
        {number_value(1), text_value(u"1"), false},
    };
    for (const auto& c : cases) {
        // The 0 digits in the message below print numbers in full, so a failure shows differences
        // that 15 digits would hide.
        EXPECT_EQ(matches_cached(c.calculated, c.cached), c.matches)
            << format_value(c.calculated, 0) << " against " << format_value(c.cached, 0);
    }
}

}  // namespace
