// An in-process stand-in for the running Excel as the automation bridge sees it: an
// application whose ActiveSheet has Cells whose Item(row, column) can be set. The test
// program exports it as the running object; every object handed out is counted so a
// test can see that each was released.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/com.h"

namespace medium_test {

struct FakeCell {
    VARTYPE type = VT_EMPTY;
    double number = 0;
    std::u16string text;
};

struct FakeExcel {
    bool running = false;        // registered as the running object
    bool sheet_is_object = true; // false: ActiveSheet answers an empty value
    int puts_allowed = -1;       // puts that succeed before every later one fails; -1: all
    std::map<std::pair<int, int>, FakeCell> cells;  // (row, column), 1-based
    int puts = 0;
    int name_lookups = 0;
    int bad_calls = 0;  // calls whose flags or arguments are not as Excel wants them
};

// The one instance the exported lookup serves; reset() gives a running, empty Excel.
FakeExcel& fake_excel();
void reset_fake_excel(bool running = true);
// Objects handed out and not yet released.
int live_fake_objects();

}  // namespace medium_test
