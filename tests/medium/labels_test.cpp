// The label search of saveCmp over a coerced range.
#include <gtest/gtest.h>

#include "addin/medium_commands.h"

namespace {

// The array has 3 rows of 2, so the only proper label, cells[5], is at row 2, column 1. The second
// argument is a starting row: 3 is already past the end, which gives row -1.
TEST(CommandLabels, FindNextLabelSkipsEmptyTextsAndOtherTypes) {
    char16_t empty[] = {0, 0};
    char16_t name[] = {1, u'h', 0};
    XLOPER12 cells[6]{};
    cells[0].xltype = xltypeStr;
    cells[0].val.str = empty;
    cells[1].xltype = xltypeNum;
    cells[2].xltype = xltypeNil;
    cells[3].xltype = xltypeStr | xlbitDLLFree;  // not exactly a text
    cells[3].val.str = name;
    cells[4].xltype = xltypeErr;
    cells[5].xltype = xltypeStr;
    cells[5].val.str = name;
    XLOPER12 multi{};
    multi.xltype = xltypeMulti;
    multi.val.array = {cells, 3, 2};
    const auto first = medium::find_next_label(multi, 0);
    EXPECT_EQ(first.row, 2);
    EXPECT_EQ(first.column, 1);
    EXPECT_EQ(medium::find_next_label(multi, 3).row, -1);
}

}  // namespace
