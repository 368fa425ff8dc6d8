/*
 * Drives the Automation calls that reach an Excel sheet against a fake Excel that counts its live
 * objects, name lookups and bad calls. The tests share that fake, so each one resets it before
 * use. Control goes from the application to the active sheet, to its cells, and then to single
 * puts, each step using the pointer the step before stored in an ActiveCells. Where live objects
 * are counted, the holders sit in inner blocks that end before the count.
 */
#include "medium/automation.h"

#include <gtest/gtest.h>

#include "fake_excel.h"

namespace {

using medium::ActiveCells;
using medium::CellValue;
using medium_test::fake_excel;
using medium_test::live_fake_objects;
using medium_test::reset_fake_excel;

// Stops at the first step that fails, so no later call is made with a pointer that was not
// obtained.
bool open_cells(ActiveCells& excel) {
    return medium::connect_excel(&excel.app.pointer) &&
           medium::get_active_sheet(excel.app.pointer, &excel.sheet.pointer) &&
           medium::get_cells(excel.sheet.pointer, &excel.cells.pointer);
}

TEST(Automation, CellsOfTheActiveSheetAreSetByRowAndColumn) {
    reset_fake_excel();
    {
        ActiveCells excel;
        ASSERT_TRUE(open_cells(excel));
        EXPECT_TRUE(medium::put_cell(excel.cells.pointer, 5, 2, CellValue(u"CO2").value));
        EXPECT_TRUE(medium::put_cell(excel.cells.pointer, 5, 3, CellValue(12.5).value));
        EXPECT_TRUE(medium::put_cell(excel.cells.pointer, 6, 2, CellValue(u"").value));
    }
    // Counted after the inner block, because excel keeps its references until it is destroyed.
    EXPECT_EQ(live_fake_objects(), 0);
    EXPECT_EQ(fake_excel().bad_calls, 0);
    const auto& cells = fake_excel().cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.at({5, 2}).type, VT_BSTR);
    EXPECT_EQ(cells.at({5, 2}).text, u"CO2");
    EXPECT_EQ(cells.at({5, 3}).type, VT_R8);
    EXPECT_EQ(cells.at({5, 3}).number, 12.5);
    EXPECT_EQ(cells.at({6, 2}).type, VT_BSTR);
    EXPECT_EQ(cells.at({6, 2}).text, u"");
}

TEST(Automation, MemberIdsAreLookedUpOncePerProcess) {
    reset_fake_excel();
    for (int call = 0; call < 2; ++call) {
        ActiveCells excel;
        ASSERT_TRUE(open_cells(excel));
        ASSERT_TRUE(medium::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));
    }
    // Zeroed only after two complete rounds, so a lookup repeated for each new set of objects
    // would show up in the round below.
    fake_excel().name_lookups = 0;
    ActiveCells excel;
    ASSERT_TRUE(open_cells(excel));
    ASSERT_TRUE(medium::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));
    EXPECT_EQ(fake_excel().name_lookups, 0);
}

TEST(Automation, FailuresLeaveHoldersEmptyAndReleaseEverything) {
    reset_fake_excel(false);
    {
        ActiveCells excel;
        EXPECT_FALSE(medium::connect_excel(&excel.app.pointer));
        EXPECT_EQ(excel.app.pointer, nullptr);
        // The application pointer is null after the failed connection, and this step must answer
        // false rather than follow it.
        EXPECT_FALSE(medium::get_active_sheet(excel.app.pointer, &excel.sheet.pointer));
        EXPECT_FALSE(medium::get_cells(excel.sheet.pointer, &excel.cells.pointer));
        EXPECT_FALSE(medium::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));
    }

    // An active sheet that is not an object (no workbook open) is a failure, not a
    // pointer to follow.
    reset_fake_excel();
    fake_excel().sheet_is_object = false;
    {
        ActiveCells excel;
        ASSERT_TRUE(medium::connect_excel(&excel.app.pointer));
        EXPECT_FALSE(medium::get_active_sheet(excel.app.pointer, &excel.sheet.pointer));
        EXPECT_EQ(excel.sheet.pointer, nullptr);
    }

    reset_fake_excel();
    fake_excel().puts_allowed = 1;
    {
        ActiveCells excel;
        ASSERT_TRUE(open_cells(excel));
        EXPECT_TRUE(medium::put_cell(excel.cells.pointer, 1, 1, CellValue(1.0).value));
        EXPECT_FALSE(medium::put_cell(excel.cells.pointer, 1, 2, CellValue(2.0).value));
        // Filling a holder again releases what it held.
        EXPECT_TRUE(medium::connect_excel(&excel.app.pointer));
        EXPECT_TRUE(medium::get_cells(excel.sheet.pointer, &excel.cells.pointer));
    }
    EXPECT_EQ(live_fake_objects(), 0);
    // Only the put at (1, 1) got through; the refused one at (1, 2) left no entry.
    EXPECT_EQ(fake_excel().cells.size(), 1u);
}

}  // namespace
