// The test programs' stand-in for Excel's callback.
#include "tests/addin/fake_excel.h"

#include <cstdlib>
#include <string>

namespace fake_excel {

namespace {

// Answers the callback MdCallBack12 from memory and records what it was asked. Each call is first
// stored as a copy and then dispatched: module names and coerced ranges go back in heap buffers
// whose addresses are entered in `outstanding`, and xlFree deletes a buffer only if it finds the
// address there. Tests set up the shared state, let the add-in call, and read the same state
// afterwards. That state is one function-local static, so it carries over from test to test until
// reset() replaces it.
State& the_state() {
    static State s;
    return s;
}

// Copies the text itself, because the caller's buffer need not outlive the call. The ownership
// flags are masked only to choose the field; the stored xltype keeps them, so a test can see them.
// Types without a case here, such as xltypeMulti or xltypeSRef, record just their type, and a null
// pointer gives a Value with xltype 0.
Value copy(const XLOPER12* record) {
    Value v;
    if (record == nullptr) {
        return v;
    }
    v.xltype = record->xltype;
    const std::uint32_t type = record->xltype & ~(xlbitXLFree | xlbitDLLFree);
    if (type == xltypeNum) {
        v.num = record->val.num;
    } else if (type == xltypeInt || type == xltypeErr || type == xltypeBool) {
        v.w = record->val.w;
    } else if (type == xltypeStr && record->val.str != nullptr) {
        v.text.assign(record->val.str + 1, static_cast<std::uint16_t>(record->val.str[0]));
    }
    return v;
}

// A text that Excel owns until the add-in frees it.
XLOPER12 owned_text(const std::u16string& characters) {
    // Two units more than the text: the length in front and the terminator behind. "AB" is stored
    // as 2, 'A', 'B', 0.
    auto* buffer = new char16_t[characters.size() + 2];
    buffer[0] = static_cast<char16_t>(characters.size());
    characters.copy(buffer + 1, characters.size());
    buffer[characters.size() + 1] = u'\0';
    // The address is the key by which free_record later recognises the buffer as Excel's own.
    the_state().outstanding.insert(buffer);
    XLOPER12 r{};
    r.val.str = buffer;
    r.xltype = xltypeStr;
    return r;
}

// `cells` must hold rows * columns records. They are copied into a new array, so the caller's may
// be temporary, as the vector in coerce is.
XLOPER12 owned_multi(int rows, int columns, const XLOPER12* cells) {
    auto* array = new XLOPER12[static_cast<std::size_t>(rows) * columns];
    for (int i = 0; i < rows * columns; ++i) {
        array[i] = cells[i];
    }
    the_state().outstanding.insert(array);
    XLOPER12 r{};
    r.val.array.lparray = array;
    r.val.array.rows = rows;
    r.val.array.columns = columns;
    r.xltype = xltypeMulti;
    return r;
}

// xlCoerce of `source` to the type asked for in `request`; #VALUE! when it does not go.
XLOPER12 coerce(const XLOPER12& source, std::uint32_t wanted) {
    const std::uint32_t type = source.xltype & ~(xlbitXLFree | xlbitDLLFree);
    double value = 0;
    bool numeric = true;
    if (type == xltypeNum) {
        value = source.val.num;
    } else if (type == xltypeInt) {
        value = source.val.w;
    } else if (type == xltypeStr) {
        const std::u16string t(source.val.str + 1, static_cast<std::uint16_t>(source.val.str[0]));
        const std::string narrow(t.begin(), t.end());
        char* end = nullptr;
        value = std::strtod(narrow.c_str(), &end);
        // strtod stops at the first character it cannot use, so "12" is accepted and "12x" is not.
        // Empty text needs its own test, since `end` then points at the terminator as well.
        numeric = !narrow.empty() && *end == '\0';
    } else {
        numeric = false;
    }
    if (wanted == xltypeNum && numeric) {
        return number(value);
    }
    if (wanted == xltypeInt && numeric) {
        // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
        return integer(static_cast<std::int32_t>(value));
    }
    if (wanted == xltypeMulti && type == xltypeSRef) {
        const XLREF12& ref = source.val.sref.ref;
        // Both bounds are inclusive: rows 1 to 2 and columns 0 to 1 make a 2 by 2 array.
        const int rows = ref.rwLast - ref.rwFirst + 1;
        const int columns = ref.colLast - ref.colFirst + 1;
        std::vector<XLOPER12> cells;
        // Row by row, the order an xltypeMulti array needs: (1,0), (1,1), (2,0), (2,1). A cell
        // absent from `sheet` becomes xltypeNil, so it stays distinct from a cell holding 0.
        for (int r = ref.rwFirst; r <= ref.rwLast; ++r) {
            for (int c = ref.colFirst; c <= ref.colLast; ++c) {
                const auto cell = the_state().sheet.find({r, c});
                XLOPER12 nil{};
                nil.xltype = xltypeNil;
                cells.push_back(cell == the_state().sheet.end() ? nil : number(cell->second));
            }
        }
        return owned_multi(rows, columns, cells.data());
    }
    return error(xlerrValue);
}

// xlFree: releases what Excel allocated for a result; records without memory are
// accepted as they are.
void free_record(const XLOPER12& record) {
    const std::uint32_t type = record.xltype;
    const void* memory = type == xltypeStr     ? static_cast<const void*>(record.val.str)
                         : type == xltypeMulti ? static_cast<const void*>(record.val.array.lparray)
                                               : nullptr;
    if (memory == nullptr) {
        return;
    }
    // Looks up and removes in one step. An address that owned_text or owned_multi did not enter is
    // counted and not deleted.
    if (the_state().outstanding.erase(memory) == 0) {
        ++the_state().bad_frees;
        return;
    }
    if (type == xltypeStr) {
        delete[] record.val.str;
    } else {
        delete[] record.val.array.lparray;
    }
}

}  // namespace

XLOPER12 number(double x) {
    XLOPER12 r{};
    r.val.num = x;
    r.xltype = xltypeNum;
    return r;
}

XLOPER12 integer(std::int32_t w) {
    XLOPER12 r{};
    r.val.w = w;
    r.xltype = xltypeInt;
    return r;
}

XLOPER12 missing() {
    XLOPER12 r{};
    r.xltype = xltypeMissing;
    return r;
}

XLOPER12 error(std::int32_t err) {
    XLOPER12 r{};
    r.val.err = err;
    r.xltype = xltypeErr;
    return r;
}

XLOPER12 sref(int first_row, int last_row, int first_column, int last_column) {
    XLOPER12 r{};
    r.val.sref.count = 1;
    r.val.sref.ref = {first_row, last_row, first_column, last_column};
    r.xltype = xltypeSRef;
    return r;
}

// The record points into `storage`, so the string must not be changed while the record is in use.
// The buffer is not entered in `outstanding`; passing it to xlFree counts as a bad free.
XLOPER12 text(const std::u16string& characters, std::u16string& storage) {
    storage.assign(1, static_cast<char16_t>(characters.size()));
    storage += characters;
    XLOPER12 r{};
    r.val.str = storage.data();
    r.xltype = xltypeStr;
    return r;
}

State& state() {
    return the_state();
}

// Assigns in place, so a reference obtained from state() stays valid and sees the fresh values.
void reset() {
    the_state() = State{};
}

std::vector<Call> calls_of(int function) {
    std::vector<Call> found;
    for (const Call& call : the_state().calls) {
        if (call.function == function) {
            found.push_back(call);
        }
    }
    return found;
}

std::string utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes hold 11 bits: U+00E9 gives C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace fake_excel

using namespace fake_excel;

XLL_EXPORT int XLL_CALL MdCallBack12(int function, int count, XLOPER12** arguments, XLOPER12* result) {
    Call call{function, {}};
    for (int i = 0; i < count; ++i) {
        call.arguments.push_back(copy(arguments[i]));
    }
    // Recorded before the switch, so even a function that is not supported leaves a trace, and the
    // arguments of xlFree are copied before their memory is released.
    the_state().calls.push_back(call);

    switch (function) {
    case xlGetName:
        *result = owned_text(the_state().module_path);
        return xlretSuccess;
    case xlfRegister: {
        // The procedure name is the second argument. A refusal travels as #VALUE! in the result
        // while the return code is still xlretSuccess, and it uses up no register id.
        const std::u16string procedure = call.arguments.size() > 1 ? call.arguments[1].text : u"";
        if (the_state().failing_registrations.contains(procedure)) {
            *result = error(xlerrValue);
        } else {
            *result = number(the_state().next_register_id++);
        }
        return xlretSuccess;
    }
    case xlfUnregister:
        // Only this case accepts a call without a result record; xlGetName, xlfRegister and
        // xlCoerce write through the pointer unconditionally.
        if (result != nullptr) {
            XLOPER12 done{};
            done.val.xbool = 1;
            done.xltype = xltypeBool;
            *result = done;
        }
        return xlretSuccess;
    case xlCoerce:
        // The type request may be the result record itself: read it before writing.
        *result = coerce(*arguments[0], static_cast<std::uint32_t>(arguments[1]->val.w));
        return xlretSuccess;
    case xlFree:
        for (int i = 0; i < count; ++i) {
            free_record(*arguments[i]);
        }
        return xlretSuccess;
    default:
        return xlretInvXlfn;
    }
}
