// Excel's side of the C API as the worksheet commands use it, answered from the fake
// running Excel's cells: xlfCaller, xlCoerce of a reference to an array or a number,
// and xlFree. The test program exports it as "MdCallBack12".
#pragma once

#include <optional>
#include <utility>

#include "addin/xloper12.h"

namespace medium_test {

struct FakeCallback {
    std::optional<std::pair<int, int>> caller;  // 1-based row and column of the formula
    int filled = 0;  // records filled in for the add-in
    int freed = 0;   // of those, released with xlFree
};

FakeCallback& fake_callback();
void reset_fake_callback();
// Texts and arrays handed out and not yet released.
int live_callback_blocks();

// A single-area reference to rows r1..r2 and columns c1..c2, 1-based.
XLOPER12 sheet_range(int r1, int c1, int r2, int c2);
XLOPER12 text_argument(const char16_t* counted_text);
XLOPER12 missing_argument();

}  // namespace medium_test
