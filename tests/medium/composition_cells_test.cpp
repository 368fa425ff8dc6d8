// X_Y and Y_X in the add-in as the host loads it: the converted composition lands on
// the calling cell's own sheet, whichever sheet is active, and never over the formula
// or its inputs.
#include <gtest/gtest.h>

#include "xloper/xloper12.h"
#include "host_fixture.h"

namespace {

constexpr const char16_t* automation_error = u"#Excel automation error!";

struct CompositionCells : medium_test::HostTest {
    Workspace books;
    Sheet& other = add_sheet(books, "Other.xlsx", "Sheet1");
    Sheet& first = add_sheet(books, "Book1.xlsx", "Sheet1");
    Sheet& caller = add_sheet(books, "Book1.xlsx", "Sheet2");

    void SetUp() override {
        HostTest::SetUp();
        // The same input on every sheet, so that a block written on the wrong one shows.
        for (Sheet* sheet : {&other, &first, &caller}) {
            set_cells(*sheet, cell("A1"), {{"N2", "79"}, {"O2", "21"}});
            set_cell(*sheet, cell("D7"), "keep");
        }
    }
};

struct Expected {
    const char* cell;
    const char16_t* name;
    double percent;
};

// The caller's sheet gains exactly `block`; every other sheet is unchanged, cell by
// cell.
void expect_only_block(const Workspace& before, const Workspace& after, const Sheet& caller,
                       std::initializer_list<Expected> block, double tolerance) {
    auto then = before.sheets.begin();
    for (const Sheet& sheet : after.sheets) {
        std::map<CellAddress, Value> expected;
        for (const auto& [address, c] : then->cells) {
            expected[address] = c.value;
        }
        if (&sheet == &caller) {
            for (const Expected& e : block) {
                expected[cell(e.cell)] = text_value(e.name);
                expected[{cell(e.cell).row, cell(e.cell).column + 1}] = number_value(e.percent);
            }
        }
        ASSERT_EQ(sheet.cells.size(), expected.size()) << sheet_title(sheet);
        for (const auto& [address, c] : sheet.cells) {
            const Value& want = expected[address];
            if (want.kind == ValueKind::number && c.written) {
                EXPECT_NEAR(c.value.number, want.number, tolerance) << sheet_title(sheet) << cell_name(address);
            } else {
                EXPECT_EQ(c.value, want) << sheet_title(sheet) << cell_name(address);
            }
        }
        ++then;
    }
}

TEST_F(CompositionCells, BlockLandsOnTheCallersSheetWhicheverIsActive) {
    const struct {
        const char* what;
        const char* active_book;
        const char* active_sheet;
        AutomationRoutes routes;
    } cases[] = {
        {"another workbook active", "Other.xlsx", "Sheet1", AutomationRoutes::both},
        {"another sheet of the book active", "Book1.xlsx", "Sheet1", AutomationRoutes::both},
        {"the caller's sheet active", "Book1.xlsx", "Sheet2", AutomationRoutes::both},
        {"through the main window only", "Other.xlsx", "Sheet1", AutomationRoutes::window},
        {"through the running-object table only", "Other.xlsx", "Sheet1", AutomationRoutes::table},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace now = books;
        activate(now, *find_sheet(now, c.active_book, c.active_sheet));
        Sheet& calling = *find_sheet(now, "Book1.xlsx", "Sheet2");
        EXPECT_EQ(calculate(now, calling, "=X_Y(A1:B2)", cell("B5"), c.routes), text_value(u"X_Y"));
        expect_only_block(books, now, calling, {{"B6", u"N2", 76.708249}, {"B7", u"O2", 23.291751}}, 5e-7);
    }
}

TEST_F(CompositionCells, KnownCompositionsAtTheirPlaces) {
    const struct {
        const char* formula;
        const char* at;
        const char16_t* result;
        std::initializer_list<Expected> block;
        double tolerance;
    } cases[] = {
        {"=X_Y()", "B5", u"X_Y", {{"B6", u"Ar", 1.2653}, {"B7", u"CO2", 0.0505}, {"B8", u"N2", 75.5425}, {"B9", u"O2", 23.1417}}, 1e-12},
        {"=Y_X(\"fluegas\";H1)", "E5", u"Y_X", {{"H1", u"CO2", 13.00003}, {"H2", u"H2O", 10.99996}, {"H3", u"O2", 3.99997}, {"H4", u"N2", 72.00004}}, 5e-6},
    };
    for (const auto& c : cases) {
        Workspace now = books;
        Sheet& calling = *find_sheet(now, "Book1.xlsx", "Sheet2");
        EXPECT_EQ(calculate(now, calling, c.formula, cell(c.at)), text_value(c.result)) << c.formula;
        expect_only_block(books, now, calling, c.block, c.tolerance);
    }
}

// Each refused before anything is written: the sheets stay as they were.
TEST_F(CompositionCells, BlocksOverTheFormulaOrItsInputsAreRefused) {
    const struct {
        const char* formula;
        const char* at;
    } cases[] = {
        {"=X_Y(A1:B2;A1)", "C1"},   // over the input's first cell
        {"=Y_X(A1:B2;B2)", "D10"},  // over the input's last cell
        {"=X_Y(A1:B2;D3)", "D4"},   // the first column covers the formula
        {"=X_Y(;F6)", "G8"},        // the second column covers the formula
        {"=X_Y(A1:B2;B2)", "H9"},   // the block's first cell is the input's last
        {"=X_Y()", "A1048575"},     // below the last row of the sheet
        {"=Y_X(;XFD3)", "A1"},      // beyond the last column
    };
    for (const auto& c : cases) {
        Workspace now = books;
        Sheet& calling = *find_sheet(now, "Book1.xlsx", "Sheet2");
        const Value result = calculate(now, calling, c.formula, cell(c.at));
        EXPECT_EQ(result, text_value(automation_error)) << c.formula << " in " << c.at;
        expect_only_block(books, now, calling, {}, 0);
    }
    // Refused before Excel is even asked for the sheet.
    EXPECT_EQ(host.controls.counts.count(xlSheetNm), 0u);
}

TEST_F(CompositionCells, TargetsOnOtherSheetsAreWrittenThere) {
    const struct {
        const char* formula;
        const char* sheet;  // where the block lands; "" nowhere
        const char* cell;
        std::map<int, int> failing;
    } cases[] = {
        {"=X_Y(A1:B2;[Other.xlsx]Sheet1!C10)", "Other.xlsx", "C10", {}},
        {"=X_Y(A1:B2;Sheet1!B5)", "Book1.xlsx", "B5", {}},
        // The composition read is on another sheet than the block: no overlap.
        {"=X_Y(A1:B2;[Other.xlsx]Sheet1!A1)", "Other.xlsx", "A1", {}},
        {"=X_Y([Other.xlsx]Sheet1!A1:B2;[Other.xlsx]Sheet1!B2)", "", "", {}},
        {"=X_Y(A1:B2;Sheet2!A2)", "", "", {}},
        // The target's sheet cannot be named: nothing is written, the caller's sheet included.
        {"=X_Y(A1:B2;[Other.xlsx]Sheet1!C10)", "", "", {{xlSheetNm, xlretFailed}}},
        {"=X_Y(A1:B2;([Other.xlsx]Sheet1!C10;[Other.xlsx]Sheet1!F10))", "", "", {}},
    };
    for (const bool caller_as_reference : {false, true}) {
        host.caller_as_reference = caller_as_reference;
        for (const auto& c : cases) {
            Workspace now = books;
            Sheet& calling = *find_sheet(now, "Book1.xlsx", "Sheet2");
            host.workspace = &now;
            host.controls.failing = c.failing;
            const Value v = calculate(now, calling, c.formula, cell("B5"));
            host.workspace = nullptr;
            host.controls.failing.clear();
            const bool written = *c.sheet != 0;
            EXPECT_EQ(v, written ? text_value(u"X_Y") : text_value(automation_error)) << c.formula;
            const Sheet& target = written ? *find_sheet(now, c.sheet, "Sheet1") : calling;
            const CellAddress at = written ? cell(c.cell) : CellAddress{};
            const std::string second = written ? cell_name({at.row + 1, at.column}) : "";
            if (written) {
                expect_only_block(books, now, target,
                                  {{c.cell, u"N2", 76.708248854242}, {second.c_str(), u"O2", 23.291751145758}}, 1e-9);
            } else {
                expect_only_block(books, now, target, {}, 0);
            }
        }
    }
    host.caller_as_reference = false;
}

TEST_F(CompositionCells, ExcelOutOfReachWritesNothing) {
    const struct {
        const char* what;
        std::optional<AutomationRoutes> routes;
        std::map<int, int> failing;
        std::optional<CellAddress> at;
    } cases[] = {
        {"no object model offered", std::nullopt, {}, cell("B5")},
        {"the caller's sheet not named", AutomationRoutes::both, {{xlSheetNm, xlretFailed}}, cell("B5")},
        {"no main window and nothing in the table", AutomationRoutes::window, {{xlGetHwnd, xlretFailed}}, cell("B5")},
        {"not called from a cell", AutomationRoutes::both, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        Workspace now = books;
        Sheet& calling = *find_sheet(now, "Book1.xlsx", "Sheet2");
        host.controls.failing = c.failing;
        EXPECT_EQ(calculate(now, calling, "=X_Y(A1:B2;C10)", c.at, c.routes), text_value(automation_error)) << c.what;
        expect_only_block(books, now, calling, {}, 0);
    }
    host.controls.failing.clear();
}

TEST_F(CompositionCells, OtherFailuresKeepTheirOrder) {
    Workspace now = books;
    Sheet& calling = *find_sheet(now, "Book1.xlsx", "Sheet2");
    // Not called from a cell and no top-left cell: the address fails before the gas.
    EXPECT_EQ(calculate(now, calling, "=Y_X(\"Steam\")", std::nullopt), text_value(u"#Invalid address of top left cell!"));
    EXPECT_EQ(calculate(now, calling, "=Y_X(\"Steam\";C3)", cell("A20")), text_value(u"#Invalid gas name!"));
    // A put refused part-way: what was written stays.
    EXPECT_EQ(calculate(now, calling, "=X_Y(;C10)", cell("A20"), AutomationRoutes::both, 3), text_value(automation_error));
    EXPECT_EQ(automation_stats().puts, 3);
    EXPECT_EQ(cell_value(calling, cell("C10")), text_value(u"Ar"));
    EXPECT_EQ(cell_value(calling, cell("C11")), text_value(u"CO2"));
    EXPECT_EQ(find_cell(calling, cell("D11")), nullptr);
}

}  // namespace
