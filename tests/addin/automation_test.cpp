// The automation bridge against the host's object model, in-process: an application
// reached through Excel's main window or the running-object table, workbooks and
// sheets by name, cells by row and column.
#include "addin/automation.h"
#include "addin/sheet_writer.h"

#include <gtest/gtest.h>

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

}  // namespace
