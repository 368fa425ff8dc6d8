/*
 * Answers the add-in's C API calls from the cells of the fake running Excel. MdCallBack12 picks
 * the reply, and fill hands it out, noting the address of the result record. xlFree later releases
 * just the records noted there, while live_blocks tracks the texts and arrays behind them. This
 * state is global, so a test calls reset_fake_callback before counting.
 */
#include "fake_callback.h"

#include <cstring>
#include <set>
#include <string>

#include "fake_excel.h"

namespace medium_test {
namespace {

FakeCallback callback;
std::set<const void*> live_blocks;
std::set<const XLOPER12*> filled_records;

// The length goes in front and a zero behind, hence two extra units: "N2" becomes 2, 'N', '2', 0.
// The block stays in live_blocks until release_value deletes it.
char16_t* counted_copy(const std::u16string& text) {
    auto* block = new char16_t[text.size() + 2];
    block[0] = static_cast<char16_t>(text.size());
    std::memcpy(block + 1, text.data(), text.size() * sizeof(char16_t));
    block[text.size() + 1] = 0;
    live_blocks.insert(block);
    return block;
}

XLOPER12 cell_value(int row, int column) {
    XLOPER12 v{};
    const auto& cells = fake_excel().cells;
    const auto found = cells.find({row, column});
    if (found == cells.end()) {
        v.xltype = xltypeNil;
    } else if (found->second.type == VT_R8) {
        v.xltype = xltypeNum;
        v.val.num = found->second.number;
    } else {
        v.xltype = xltypeStr;
        v.val.str = counted_copy(found->second.text);
    }
    return v;
}

// The copy is shallow, so blocks that value points to now belong to the result record and are
// released through it.
void fill(XLOPER12* result, const XLOPER12& value) {
    *result = value;
    filled_records.insert(result);
    ++callback.filled;
}

void release_value(XLOPER12& v) {
    const auto type = v.xltype;
    if (type == xltypeStr) {
        live_blocks.erase(v.val.str);
        delete[] v.val.str;
    } else if (type == xltypeMulti) {
        const int n = v.val.array.rows * v.val.array.columns;
        for (int i = 0; i < n; ++i) {
            // Elements go first, because their texts can only be reached through the array deleted
            // below.
            release_value(v.val.array.lparray[i]);
        }
        live_blocks.erase(v.val.array.lparray);
        delete[] v.val.array.lparray;
    }
}

int coerce(XLOPER12* source, int type, XLOPER12* result) {
    const auto source_type = source->xltype;
    if (type == static_cast<int>(xltypeMulti) && source_type == xltypeSRef) {
        const XLREF12& r = source->val.sref.ref;
        const int rows = r.rwLast - r.rwFirst + 1;
        const int columns = r.colLast - r.colFirst + 1;
        XLOPER12 multi{};
        multi.xltype = xltypeMulti;
        multi.val.array.rows = rows;
        multi.val.array.columns = columns;
        multi.val.array.lparray = new XLOPER12[static_cast<std::size_t>(rows) * columns];
        live_blocks.insert(multi.val.array.lparray);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                // The array is row by row, and the reference counts from 0 while the cells count
                // from 1. For B3:D4, i = 1 and j = 2 give element 5, read from row 4, column 4.
                multi.val.array.lparray[i * columns + j] = cell_value(r.rwFirst + 1 + i, r.colFirst + 1 + j);
            }
        }
        fill(result, multi);
        return xlretSuccess;
    }
    // An empty value counts as 0. Anything else that is not a number, even the text "12", gives an
    // xlerrValue record with xlretSuccess, so the caller has to look at the type as well as the
    // return code.
    if (type == static_cast<int>(xltypeNum)) {
        XLOPER12 number{};
        if (source_type == xltypeNum) {
            number = *source;
            number.xltype = xltypeNum;
        } else if (source_type == xltypeNil) {
            number.xltype = xltypeNum;
            number.val.num = 0;
        } else {
            number.xltype = xltypeErr;
            number.val.err = xlerrValue;
        }
        fill(result, number);
        return xlretSuccess;
    }
    return xlretFailed;  // the result stays as the caller set it up
}

}  // namespace

FakeCallback& fake_callback() { return callback; }

// live_blocks is kept, so blocks still out from before the reset go on being counted.
void reset_fake_callback() {
    callback = FakeCallback{};
    filled_records.clear();
}

int live_callback_blocks() { return static_cast<int>(live_blocks.size()); }

XLOPER12 sheet_range(int r1, int c1, int r2, int c2) {
    XLOPER12 v{};
    v.xltype = xltypeSRef;
    v.val.sref.count = 1;
    v.val.sref.ref = {r1 - 1, r2 - 1, c1 - 1, c2 - 1};
    return v;
}

// The text is borrowed: it is not entered in live_blocks, and the caller keeps it alive while the
// record is in use.
XLOPER12 text_argument(const char16_t* counted_text) {
    XLOPER12 v{};
    v.xltype = xltypeStr;
    v.val.str = const_cast<char16_t*>(counted_text);
    return v;
}

XLOPER12 missing_argument() {
    XLOPER12 v{};
    v.xltype = xltypeMissing;
    return v;
}

}  // namespace medium_test

extern "C" __attribute__((visibility("default"))) int MdCallBack12(int function, int count, XLOPER12** arguments,
                                                                   XLOPER12* result) {
    using namespace medium_test;
    switch (function) {
    case xlfCaller:
        if (!callback.caller) {
            return xlretFailed;
        }
        fill(result, sheet_range(callback.caller->first, callback.caller->second, callback.caller->first,
                                 callback.caller->second));
        return xlretSuccess;
    case xlCoerce:
        if (count != 2) {
            return xlretInvCount;
        }
        return coerce(arguments[0], arguments[1]->val.w, result);
    case xlFree:
        for (int i = 0; i < count; ++i) {
            // Erasing first makes a second xlFree of the same record, or one of a record never
            // filled here, a no-op instead of a double delete.
            if (filled_records.erase(arguments[i]) != 0) {
                release_value(*arguments[i]);
                ++callback.freed;
            }
        }
        return xlretSuccess;
    default:
        return xlretFailed;
    }
}
