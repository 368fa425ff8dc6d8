// A stand-in for Excel inside a test program: the program exports "MdCallBack12", which
// the add-in finds as it finds Excel's. It answers the calls the add-in makes, keeps a
// copy of every call's arguments, and tracks the records it filled in so a test can
// see that each was given back with xlFree exactly once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "addin/xloper12.h"

namespace fake_excel {

// A copy of one argument record, taken when the call arrives.
struct Value {
    std::uint32_t xltype = 0;
    double num = 0;
    std::int32_t w = 0;
    std::u16string text;
};

struct Call {
    int function = 0;
    std::vector<Value> arguments;
};

// Builders of records as Excel passes them in.
XLOPER12 number(double x);
XLOPER12 integer(std::int32_t w);
XLOPER12 missing();
XLOPER12 error(std::int32_t err);
XLOPER12 sref(int first_row, int last_row, int first_column, int last_column);
// An Excel text: the buffer lives in `storage`, which must outlive the record.
XLOPER12 text(const std::u16string& characters, std::u16string& storage);

struct State {
    std::vector<Call> calls;
    std::u16string module_path = u"C:\\Add-ins\\Kalvora64.xll";  // answer to xlGetName
    std::set<std::u16string> failing_registrations;  // answered with #VALUE!
    double next_register_id = 1000;
    // Cell values of the sheet a reference coerces from, by 0-based (row, column).
    std::map<std::pair<int, int>, double> sheet;
    // Memory of results Excel filled in and not yet freed, and frees of memory it does
    // not own (a second free, or a text the add-in built).
    std::set<const void*> outstanding;
    int bad_frees = 0;
};

// The state of the fake, cleared by reset().
State& state();
void reset();

// The calls of one function, in order.
std::vector<Call> calls_of(int function);

// UTF-8 of a text, for failure messages.
std::string utf8(std::u16string_view text);

}  // namespace fake_excel
