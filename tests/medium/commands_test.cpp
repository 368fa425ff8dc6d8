// loadCmp and saveCmp in the add-in as the host loads it, over the cells of a sheet.
#include <gtest/gtest.h>

#include <filesystem>

#include "xloper/xloper12.h"
#include "host_fixture.h"
#include "medium_fixtures.h"

namespace {

using medium_test::ascii;
using medium_test::file_bytes;
using medium_test::sample_medium;
using medium_test::ScratchFolder;

constexpr const char16_t* automation_error = u"#Excel automation error!";

struct Commands : medium_test::HostTest {
    ScratchFolder folder{"commands"};
    std::u16string source = folder.file(u"boiler.cmp");
    medium::MediumTables medium = sample_medium(2, 3);
    Workspace book;
    Sheet& sheet = add_sheet(book, "Book1.xlsx", "Sheet1");

    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(medium::write_cmp(source, medium));
    }
    Value at(int row, int column) const { return cell_value(sheet, {row, column}); }
    int written_cells() const {
        int n = 0;
        for (const auto& [address, cell] : sheet.cells) {
            n += cell.written ? 1 : 0;
        }
        return n;
    }
    // loadCmp of the sample medium entered in `cell` of an empty sheet.
    Value load(const std::string& arguments, std::optional<CellAddress> cell = CellAddress{2, 2},
               std::optional<AutomationRoutes> routes = AutomationRoutes::both, long puts = -1) {
        sheet.cells.clear();
        return calculate(book, sheet, "=loadCmp(" + arguments + ")", cell, routes, puts);
    }
    std::string quoted_source() const { return "\"" + ascii(source) + "\""; }
    Value save(const std::u16string& path, const std::string& range) {
        return calculate(book, sheet, "=saveCmp(\"" + ascii(path) + "\";" + range + ")", CellAddress{30, 8});
    }
};

TEST_F(Commands, LoadCmpInB2LaysTheTablesFromRow4WithTheEmptyRowAbove) {
    EXPECT_EQ(load(quoted_source()), text_value(source));
    const int nP = 2;
    const int nT = 3;
    for (int k = 0; k < 5; ++k) {
        const int R = 4 + k * (nP + 2);
        for (int j = 0; j < nT; ++j) {
            EXPECT_EQ(at(R - 1, 2 + j), text_value(u""));
        }
        EXPECT_EQ(find_cell(sheet, {R - 1, 2 + nT}), nullptr);
        EXPECT_EQ(at(R, 2), text_value(medium.table_names[k]));
        for (int j = 0; j < nT; ++j) {
            EXPECT_EQ(at(R, 3 + j), number_value(medium.temperatures[j]));
        }
        for (int i = 0; i < nP; ++i) {
            EXPECT_EQ(at(R + 1 + i, 2), number_value(medium.pressures[i]));
            for (int j = 0; j < nT; ++j) {
                EXPECT_EQ(at(R + 1 + i, 3 + j), number_value(medium.values[(k * nP + i) * nT + j]));
            }
        }
    }
    // 5 tables of (nP + 1) x (nT + 1) cells, plus nT blanks above each: each table in
    // one write, the row above it in another.
    EXPECT_EQ(written_cells(), 5 * (3 * 4 + 3));
    EXPECT_EQ(automation_stats().puts, 10);
}

TEST_F(Commands, LoadCmpAtAGivenTopLeftCell) {
    const struct {
        const char* cell;
        int row, column;
    } targets[] = {{"D10", 10, 4}, {"A1", 1, 1}};
    for (const auto& t : targets) {
        EXPECT_EQ(load(quoted_source() + ";" + t.cell, CellAddress{30, 8}), text_value(source));
        EXPECT_EQ(at(t.row, t.column), text_value(u"h_pt")) << t.cell;
        EXPECT_EQ(at(t.row + 4, t.column), text_value(u"lam_pt")) << t.cell;
    }
    // At row 1 there is no row above the first table to clear.
    EXPECT_EQ(written_cells(), 5 * (3 * 4) + 4 * 3);
}

TEST_F(Commands, SaveCmpOverWhatLoadCmpWroteGivesTheSameFile) {
    const auto original = file_bytes(folder.path / "boiler.cmp");
    const struct {
        const char* how;
        const char* label;
    } labels[] = {{"as written", "rho_pt"}, {"upper case", "RHO_PT"}, {"padded", "\" \trho_pt  \""}};
    for (const auto& l : labels) {
        load(quoted_source());
        set_cell(sheet, {4 + 4 * 4, 2}, l.label);
        ScratchFolder out("commands-out");
        const auto target = out.file(u"boiler.cmp");
        EXPECT_EQ(save(target, "B3:F25"), text_value(target)) << l.how;
        EXPECT_EQ(file_bytes(out.path / "boiler.cmp"), original) << l.how;
    }
}

TEST_F(Commands, SaveCmpReplacesAnOlderFileAndLeavesNothingBeside) {
    load(quoted_source());
    ScratchFolder out("commands-replace");
    const auto target = out.file(u"boiler.cmp");
    medium_test::write_bytes(out.path / "boiler.cmp", {1, 2, 3});
    EXPECT_EQ(save(target, "B3:F25"), text_value(target));
    EXPECT_EQ(file_bytes(out.path / "boiler.cmp"), file_bytes(folder.path / "boiler.cmp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path), std::filesystem::directory_iterator()), 1);
}

TEST_F(Commands, PressuresMustMatchWithinTheTolerance) {
    const struct {
        double offset;
        bool saved;
    } cases[] = {{1e-13, false}, {1e-15, true}};
    for (const auto& c : cases) {
        load(quoted_source());
        set_value(sheet, {21, 2}, number_value(medium.pressures[0] + c.offset));  // rho_pt's first pressure
        const auto out = folder.file(u"out.cmp");
        EXPECT_EQ(save(out, "B3:F25"), text_value(c.saved ? out : u"#Invalid pressure value in tables!")) << c.offset;
    }
}

// Each case breaks a correctly laid medium in one way; the first failing check names
// the text.
TEST_F(Commands, SaveCmpFailuresInTheirOrder) {
    const auto out = folder.file(u"out.cmp");
    const struct {
        const char* what;
        const char* cell;
        const char* content;  // nothing: the cell is emptied
        const char16_t* text;
    } cases[] = {
        {"a title above the tables", "B3", "Medium", u"#Invalid table name!"},
        {"a bad label after the tables", "C24", "x", u"#Invalid table name!"},
        {"an empty cell in a table body", "C5", nullptr, u"#Invalid value in table!"},
        {"a text in a table body", "D9", "?", u"#Invalid value in table!"},
        {"a table without its name", "B12", nullptr, u"#Invalid table format!"},
        {"nu_pt without temperatures", "C12", "t", u"#Invalid table format!"},
        {"rho_pt one pressure short", "B22", nullptr, u"#Invalid pressure value in tables!"},
        {"lam_pt with another temperature", "D8", "99", u"#Invalid temperature value in tables!"},
        {"lam_pt with a fourth temperature", "F8", "99", u"#Invalid value in table!"},
    };
    for (const auto& c : cases) {
        load(quoted_source());
        if (c.content == nullptr) {
            sheet.cells.erase(cell(c.cell));
        } else {
            set_cell(sheet, cell(c.cell), c.content);
        }
        EXPECT_EQ(save(out, "B3:F25"), text_value(c.text)) << c.what;
    }

    load(quoted_source());
    EXPECT_EQ(save(out, "B4"), text_value(u"#Invalid input data range!"));
    EXPECT_EQ(calculate(book, sheet, "=saveCmp(\"x.cmp\")", CellAddress{30, 8}),
              text_value(u"#Invalid address of top left cell!"));
    EXPECT_EQ(save(folder.file(u"no-such-folder/x.cmp"), "B3:F25"), text_value(u"#Error while saving .cmp file!"));
    EXPECT_EQ(save(u"", "B3:F25"), text_value(u"#Error while saving .cmp file!"));
    // A folder where the file should go is not replaced.
    std::filesystem::create_directories(folder.path / "taken.cmp");
    EXPECT_EQ(save(folder.file(u"taken.cmp"), "B3:F25"), text_value(u"#Error while saving .cmp file!"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / "taken.cmp"));
}

TEST_F(Commands, LoadCmpFailuresInTheirOrder) {
    const std::string absent = "\"" + ascii(folder.file(u"absent.cmp")) + "\"";
    // No file and no position: the file is checked first.
    EXPECT_EQ(load(absent, std::nullopt), text_value(u"#Error while loading .cmp file!"));
    EXPECT_EQ(load(quoted_source(), std::nullopt), text_value(u"#Invalid address of top left cell!"));
    EXPECT_EQ(load("1"), text_value(u"#Error while loading .cmp file!"));

    // A write refused part-way: the tables written before it stay, whole, and the
    // refused one leaves nothing of itself. 3 writes: the first table and the rows above
    // the first two; 4: the first two tables.
    for (const long puts : {3L, 4L}) {
        EXPECT_EQ(load(quoted_source(), CellAddress{2, 2}, AutomationRoutes::both, puts), text_value(automation_error));
        const bool second = puts == 4;
        EXPECT_EQ(written_cells(), 2 * 3 + 3 * 4 + (second ? 3 * 4 : 0)) << puts;
        EXPECT_EQ(at(8, 2), second ? text_value(u"lam_pt") : Value{}) << puts;
        EXPECT_EQ(at(10, 5), second ? number_value(medium.values[(1 * 2 + 1) * 3 + 2]) : Value{}) << puts;
        EXPECT_EQ(find_cell(sheet, {11, 2}), nullptr) << puts;
    }

    // No sheet to write into, or no Excel at all: nothing is written.
    host.controls.failing = {{xlSheetNm, xlretFailed}};
    EXPECT_EQ(load(quoted_source()), text_value(automation_error));
    EXPECT_EQ(written_cells(), 0);
    host.controls.failing.clear();
    EXPECT_EQ(load(quoted_source(), CellAddress{2, 2}, std::nullopt), text_value(automation_error));
    EXPECT_EQ(written_cells(), 0);
    // A top-left cell given, but no calling cell whose sheet it is on.
    EXPECT_EQ(load(quoted_source() + ";D10", std::nullopt), text_value(automation_error));
    EXPECT_EQ(written_cells(), 0);
}

}  // namespace
