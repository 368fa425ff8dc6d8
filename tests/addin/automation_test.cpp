// The automation bridge against the host's object model, in-process: an application
// reached through Excel's main window or the running-object table, workbooks and
// sheets by name, cells by row and column.
#include "addin/automation.h"
#include "addin/sheet_writer.h"

#include <gtest/gtest.h>

#include <utility>

#include "failing_allocations.h"
#include "host/automation.h"
#include "host/sheet.h"

namespace {

using addin::CellValue;
using addin::DispatchHolder;

using NamedCells = addin::CallerSheet;

bool open_cells(NamedCells& excel, std::u16string_view book, std::u16string_view sheet) {
    return addin::connect_excel_window(automation_window(), &excel.app.pointer) &&
           addin::get_workbook(excel.app.pointer, book, &excel.book.pointer) &&
           addin::get_worksheet(excel.book.pointer, sheet, &excel.sheet.pointer) &&
           addin::get_cells(excel.sheet.pointer, &excel.cells.pointer);
}

struct Automation : testing::Test {
    Workspace books;
    Sheet& first = add_sheet(books, "Book1.xlsx", "Sheet1");
    Sheet& second = add_sheet(books, "Book1.xlsx", "Sheet2");
    Sheet& other = add_sheet(books, "Other.xlsx", "Sheet1");
    void TearDown() override {
        stop_automation();
        EXPECT_EQ(automation_stats().live_objects, 0);
    }
};

TEST_F(Automation, CellsOfTheNamedSheetAreSetByRowAndColumn) {
    activate(books, other);
    start_automation(books);
    {
        NamedCells excel;
        // Names are matched as Excel matches them, without regard to letter case.
        ASSERT_TRUE(open_cells(excel, u"book1.XLSX", u"sheet2"));
        EXPECT_TRUE(addin::put_cell(excel.cells.pointer, 5, 2, CellValue(u"CO2").value));
        EXPECT_TRUE(addin::put_cell(excel.cells.pointer, 5, 3, CellValue(12.5).value));
        EXPECT_TRUE(addin::put_cell(excel.cells.pointer, 6, 2, CellValue(u"").value));
    }
    EXPECT_EQ(automation_stats().live_objects, 0);
    EXPECT_EQ(cell_value(second, {5, 2}), text_value(u"CO2"));
    EXPECT_EQ(cell_value(second, {5, 3}), number_value(12.5));
    EXPECT_EQ(cell_value(second, {6, 2}), text_value(u""));
    EXPECT_EQ(second.cells.size(), 3u);
    EXPECT_TRUE(first.cells.empty());
    EXPECT_TRUE(other.cells.empty());
}

TEST_F(Automation, EachRouteAloneReachesTheApplication) {
    const struct {
        const char* what;
        std::optional<AutomationRoutes> routes;
        bool by_window;
        bool by_table;
    } cases[] = {
        {"both", AutomationRoutes::both, true, true},
        {"the main window only", AutomationRoutes::window, true, false},
        {"the running-object table only", AutomationRoutes::table, false, true},
        {"neither", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        if (c.routes) {
            start_automation(books, *c.routes);
        }
        DispatchHolder app;
        EXPECT_EQ(addin::connect_excel_window(automation_window(), &app.pointer), c.by_window) << c.what;
        EXPECT_EQ(app.pointer != nullptr, c.by_window) << c.what;
        EXPECT_EQ(addin::connect_excel(&app.pointer), c.by_table) << c.what;
        EXPECT_EQ(app.pointer != nullptr, c.by_table) << c.what;
        stop_automation();
    }
}

TEST_F(Automation, FailuresLeaveHoldersEmpty) {
    start_automation(books);
    NamedCells excel;
    ASSERT_TRUE(addin::connect_excel_window(automation_window(), &excel.app.pointer));
    EXPECT_FALSE(addin::connect_excel_window(automation_window() + 1, &excel.app.pointer));
    EXPECT_EQ(excel.app.pointer, nullptr);
    ASSERT_TRUE(addin::connect_excel(&excel.app.pointer));
    EXPECT_FALSE(addin::get_workbook(excel.app.pointer, u"Missing.xlsx", &excel.book.pointer));
    EXPECT_EQ(excel.book.pointer, nullptr);
    ASSERT_TRUE(addin::get_workbook(excel.app.pointer, u"Other.xlsx", &excel.book.pointer));
    EXPECT_FALSE(addin::get_worksheet(excel.book.pointer, u"Sheet2", &excel.sheet.pointer));
    EXPECT_EQ(excel.sheet.pointer, nullptr);
    EXPECT_FALSE(addin::get_cells(excel.sheet.pointer, &excel.cells.pointer));
    EXPECT_FALSE(addin::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));

    // Puts refused part-way, and holders filled again release what they held.
    ASSERT_TRUE(open_cells(excel, u"Book1.xlsx", u"Sheet1"));
    limit_automation_puts(1);
    EXPECT_TRUE(addin::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));
    EXPECT_FALSE(addin::put_cell(excel.cells.pointer, 1, 2, CellValue(2.0).value));
    ASSERT_TRUE(open_cells(excel, u"Book1.xlsx", u"Sheet1"));
    EXPECT_EQ(first.cells.size(), 1u);
}

TEST_F(Automation, MemberIdsAreLookedUpOncePerProcess) {
    for (int round = 0; round < 2; ++round) {
        start_automation(books);
        NamedCells excel;
        ASSERT_TRUE(open_cells(excel, u"Book1.xlsx", u"Sheet1"));
        ASSERT_TRUE(addin::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));
        if (round == 1) {
            EXPECT_EQ(automation_stats().name_lookups, 0);
        }
    }
}

// A workbook window may answer with the Window of another Excel (another process that
// shares a window tree, a stale object): only the Application whose Hwnd is the main
// window that xlGetHwnd named is taken; the running-object table stays a fallback.
TEST_F(Automation, TheWindowRouteTakesOnlyTheApplicationOfItsOwnMainWindow) {
    start_automation(books);
    shift_automation_members(0, 1);
    DispatchHolder app;
    EXPECT_FALSE(addin::connect_excel_window(automation_window(), &app.pointer));
    EXPECT_EQ(app.pointer, nullptr);
    EXPECT_TRUE(addin::connect_excel(&app.pointer));
    EXPECT_EQ(automation_stats().live_objects, 1);
}

// Another Excel numbers its members otherwise, its Item as DISPID_VALUE (0). An id known
// from the first object model fails once and is forgotten, one member per attempt, until
// every one is looked up again; then they are all kept, 0 among them.
TEST_F(Automation, MemberIdsAreForgottenWhenACallThroughThemFailsAndKeptWhateverTheirValue) {
    // Attempts that fail before one sets a cell of Sheet1; at most 10.
    const auto failed_attempts = [&](double value) {
        int failed = 0;
        for (; failed < 10; ++failed) {
            NamedCells excel;
            if (open_cells(excel, u"Book1.xlsx", u"Sheet1") &&
                addin::put_cell(excel.cells.pointer, 1, 1, CellValue(value).value)) {
                break;
            }
        }
        return failed;
    };
    start_automation(books);
    ASSERT_LE(failed_attempts(1.0), 6);
    stop_automation();

    start_automation(books);
    shift_automation_members(-0xAA, 0);  // the host's Item is 0xAA
    const int failed = failed_attempts(2.0);
    EXPECT_GE(failed, 1);
    EXPECT_LE(failed, 6) << "one for each of Application, Hwnd, Workbooks, Item, Worksheets, Cells";
    const long lookups = automation_stats().name_lookups;
    EXPECT_EQ(failed_attempts(3.0), 0);
    EXPECT_EQ(automation_stats().name_lookups, lookups);
    EXPECT_EQ(cell_value(first, {1, 1}), number_value(3.0));
}

// Memory runs out at each allocation of naming a workbook and a sheet in turn: every
// object handed out on the way is released.
TEST_F(Automation, RunningOutOfMemoryPartWayReleasesEveryObject) {
    start_automation(books);
    NamedCells excel;
    ASSERT_TRUE(addin::connect_excel(&excel.app.pointer));
    const auto open_sheet = [&] {
        for (DispatchHolder* held : {&excel.sheet, &excel.book}) {
            if (held->pointer != nullptr) {
                std::exchange(held->pointer, nullptr)->Release();
            }
        }
        return addin::get_workbook(excel.app.pointer, u"Other.xlsx", &excel.book.pointer) &&
               addin::get_worksheet(excel.book.pointer, u"Sheet1", &excel.sheet.pointer);
    };
    // Member ids another test left behind are looked up again first.
    for (int attempt = 0; attempt < 4 && !open_sheet(); ++attempt) {
    }
    const std::size_t failed_runs = test_allocations::with_each_allocation_failing(
        [&] { open_sheet(); },
        [&](std::size_t n, bool failed) {
            if (failed) {
                EXPECT_EQ(excel.sheet.pointer, nullptr) << "allocation " << n;
            }
            const long held = (excel.book.pointer != nullptr) + (excel.sheet.pointer != nullptr);
            EXPECT_EQ(automation_stats().live_objects, 1 + held) << "allocation " << n;
        });
    EXPECT_GT(failed_runs, 0u);
    EXPECT_NE(excel.sheet.pointer, nullptr);
}

}  // namespace
