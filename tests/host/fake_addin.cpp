// A small add-in for testing the host on its own: it registers a few functions that
// report exactly what the host passed them and what the host's callbacks answered,
// and two that misuse the callbacks (a leak and a double free).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "xloper/xloper12.h"

#if defined(_WIN32)
#include <windows.h>
// extern "C" keeps the plain function names, by which the table below and the host refer to the
// procedures.
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Finds the host's callback by name in the running process, so the add-in need not link against
// the host. The result is null when the process does not export the name.
Excel12Callback find_callback() {
#if defined(_WIN32)
    return reinterpret_cast<Excel12Callback>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "MdCallBack12")));
#else
    return reinterpret_cast<Excel12Callback>(dlsym(RTLD_DEFAULT, "MdCallBack12"));
#endif
}

// All requests to the host pass through here. The callback is looked up on the first call and
// kept. Without one, the answer is xlretFailed and `result` stays as the caller set it. `result`
// may be null for requests that return nothing, such as xlFree.
int call(int function, XLOPER12* result, std::vector<XLOPER12*> arguments) {
    static const Excel12Callback callback = find_callback();
    return callback == nullptr ? xlretFailed
                               : callback(function, static_cast<int>(arguments.size()), arguments.data(), result);
}

// Builds a counted string: the length, the characters, then a zero. "abc" takes five elements: 3,
// a, b, c, 0. The caller owns the buffer and must release it with delete[], or hand it over
// through text_result.
XLOPER12 text(const std::u16string& s) {
    auto* counted = new char16_t[s.size() + 2];
    counted[0] = static_cast<char16_t>(s.size());
    s.copy(counted + 1, s.size());
    counted[s.size() + 1] = 0;
    XLOPER12 x{};
    x.xltype = xltypeStr;
    x.val.str = counted;
    return x;
}

XLOPER12* text_result(const std::u16string& s) {
    auto* r = new XLOPER12(text(s));
    // The bit asks the host to give the record back through xlAutoFree12 once it has read it; both
    // allocations are deleted there.
    r->xltype |= xlbitDLLFree;
    return r;
}

XLOPER12 number(double v) {
    XLOPER12 x{};
    x.xltype = xltypeNum;
    x.val.num = v;
    return x;
}

XLOPER12 type_mask(int mask) {
    XLOPER12 x{};
    x.xltype = xltypeInt;
    x.val.w = mask;
    return x;
}

// Widens each char on its own, which is correct for ASCII text alone.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string number_text(double v) {
    char buffer[32];
    // 17 significant digits identify a double exactly, so the tests see the very value that was
    // passed; 0.1 becomes 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// "num:2.5", "str:abc", "bool:1", "err:15", "nil", "missing", "int:7",
// "ref:r0c1:r2c3", "ref[Book1.xlsx]Sheet2!r0c1:r2c3,r5c0:r5c0" (an xltypeRef),
// "multi:2x1[num:1,str:a]".
std::string describe(const XLOPER12& x) {
    // The mask removes the memory flags xlbitXLFree and xlbitDLLFree, so a record is recognised by
    // its type whoever has to free it.
    switch (x.xltype & 0x0FFF) {
    case xltypeNum:
        return "num:" + number_text(x.val.num);
    case xltypeStr: {
        std::string s;
        // Element 0 holds the length, so the characters run from 1 up to and including it.
        // Anything outside ASCII is shown as '?'.
        for (int i = 1; i <= x.val.str[0]; ++i) {
            s += static_cast<char>(x.val.str[i] < 128 ? x.val.str[i] : '?');
        }
        return "str:" + s;
    }
    case xltypeBool:
        return "bool:" + std::to_string(x.val.xbool);
    case xltypeErr:
        return "err:" + std::to_string(x.val.err);
    case xltypeNil:
        return "nil";
    case xltypeMissing:
        return "missing";
    case xltypeInt:
        return "int:" + std::to_string(x.val.w);
    case xltypeSRef: {
        const XLREF12& r = x.val.sref.ref;
        // Rows and columns count from zero: B1:D3 becomes "ref:r0c1:r2c3".
        return "ref:r" + std::to_string(r.rwFirst) + "c" + std::to_string(r.colFirst) + ":r" +
               std::to_string(r.rwLast) + "c" + std::to_string(r.colLast);
    }
    case xltypeRef: {
        // The sheet by its name, as xlSheetNm gives it: the id means nothing outside.
        XLOPER12 name{};
        // A shallow copy, needed because the callback takes non-const pointers. It shares the area
        // list with `x` and must not be freed.
        XLOPER12 reference = x;
        std::string s = "ref";
        if (call(xlSheetNm, &name, {&reference}) == xlretSuccess) {
            // describe() returns the name as "str:[Book1.xlsx]Sheet2"; dropping four characters
            // removes the "str:".
            s += describe(name).substr(4) + "!";
            // The name's text belongs to the host, so it goes back through xlFree and not
            // delete[].
            call(xlFree, nullptr, {&name});
        } else {
            s += "?!";
        }
        const XLREF12* areas = x.val.mref.lpmref->reftbl;
        for (int i = 0; i < x.val.mref.lpmref->count; ++i) {
            const XLREF12& r = areas[i];
            s += (i > 0 ? "," : "") + ("r" + std::to_string(r.rwFirst) + "c" + std::to_string(r.colFirst) + ":r" +
                                       std::to_string(r.rwLast) + "c" + std::to_string(r.colLast));
        }
        return s;
    }
    case xltypeMulti: {
        std::string s = "multi:" + std::to_string(x.val.array.rows) + "x" + std::to_string(x.val.array.columns) + "[";
        for (int i = 0; i < x.val.array.rows * x.val.array.columns; ++i) {
            // Cells are stored row by row and described by recursion, each with its own type
            // prefix.
            s += (i > 0 ? "," : "") + describe(x.val.array.lparray[i]);
        }
        return s + "]";
    }
    default:
        return "type:" + std::to_string(x.xltype);
    }
}

// What xlCoerce answers for `x` and `mask`, freed at once as the add-in must.
std::string coerced(XLOPER12* x, int mask) {
    XLOPER12 type = type_mask(mask);
    XLOPER12 result{};
    const int code = call(xlCoerce, &result, {x, &type});
    if (code != xlretSuccess) {
        return "code:" + std::to_string(code);
    }
    // The description is copied out before xlFree, since the record's memory belongs to the host
    // and is gone afterwards.
    const std::string s = describe(result);
    call(xlFree, nullptr, {&result});
    return s;
}

// One registration. `arguments` must agree with the letters after the first in `type_text` and
// with the names in `argument_names`, because xlAutoOpen creates that many argument helps.
struct Function {
    const char* name;
    const char* type_text;
    const char* argument_names;
    int arguments;
};

// In a type text the first letter is the result and the others are the arguments: B a double, Q a
// record holding values, U a record that may also be a reference. A trailing # asks for
// macro-sheet rights, $ marks the function as thread-safe. The last row names a procedure that is
// not defined here, to try a registration without one.
constexpr Function functions[] = {
    {"fake_add", "BBB", "a;b", 2},
    {"fake_sqrt", "BB", "x", 1},
    {"fake_q", "QQQ", "a;b", 2},
    {"fake_u", "QUU#", "a;b", 2},
    {"fake_mixed", "QBBUQ", "p;t;range;q", 4},
    {"fake_coerce", "QUQ", "value;mask", 2},
    {"fake_caller", "QU#", "x", 1},
    {"fake_name", "QU", "x", 1},
    {"fake_leak", "QU", "x", 1},
    {"fake_double_free", "QU", "x", 1},
    {"fake_add_safe", "BBB$", "a;b", 2},
    {"fake_sum_safe", "QU$", "range", 1},
    {"fake_not_exported", "BB", "x", 1},
};
// Runs parallel to `functions`: the same index gives a function and its id. 0 stands for a
// registration that returned no number.
double register_ids[std::size(functions)];

}  // namespace

FAKE_EXPORT double XLL_CALL fake_add(double a, double b) { return a + b; }

// A negative argument gives NaN, which lets a test see what the host makes of a result that is not
// a number.
FAKE_EXPORT double XLL_CALL fake_sqrt(double x) { return std::sqrt(x); }

FAKE_EXPORT XLOPER12* XLL_CALL fake_q(XLOPER12* a, XLOPER12* b) { return text_result(ascii(describe(*a) + " " + describe(*b))); }

// The same body as fake_q; the difference lies in the registered letters. With U a range can
// arrive as a reference, with Q it arrives as its values.
FAKE_EXPORT XLOPER12* XLL_CALL fake_u(XLOPER12* a, XLOPER12* b) { return text_result(ascii(describe(*a) + " " + describe(*b))); }

// Mixes plain doubles with records, so an argument passed in the wrong place or in the wrong form
// becomes visible in the text.
FAKE_EXPORT XLOPER12* XLL_CALL fake_mixed(double p, double t, XLOPER12* range, XLOPER12* q) {
    return text_result(ascii(number_text(p) + " " + number_text(t) + " " + describe(*range) + " " + describe(*q)));
}

// The mask is a number; 0 asks for xlCoerce without a type argument.
FAKE_EXPORT XLOPER12* XLL_CALL fake_coerce(XLOPER12* value, XLOPER12* mask) {
    // A mask that is not a number counts as 0 and so leads to the call without a type argument.
    const int m = (mask->xltype & 0x0FFF) == xltypeNum ? static_cast<int>(mask->val.num) : 0;
    if (m != 0) {
        return text_result(ascii(coerced(value, m)));
    }
    XLOPER12 result{};
    const int code = call(xlCoerce, &result, {value});
    const std::string s = code == xlretSuccess ? describe(result) : "code:" + std::to_string(code);
    call(xlFree, nullptr, {&result});
    return text_result(ascii(s));
}

// Ignores its argument and reports the calling cell as the host's xlfCaller describes it.
FAKE_EXPORT XLOPER12* XLL_CALL fake_caller(XLOPER12*) {
    XLOPER12 caller{};
    call(xlfCaller, &caller, {});
    const std::string s = describe(caller);
    call(xlFree, nullptr, {&caller});
    return text_result(ascii(s));
}

FAKE_EXPORT XLOPER12* XLL_CALL fake_name(XLOPER12*) {
    XLOPER12 name{};
    call(xlGetName, &name, {});
    // Copies the counted text, skipping the length in element 0, before the host's record is
    // released.
    std::u16string s(name.val.str + 1, name.val.str[0]);
    call(xlFree, nullptr, {&name});
    return text_result(s);
}

// Coerces to an array and forgets to free it.
FAKE_EXPORT XLOPER12* XLL_CALL fake_leak(XLOPER12* x) {
    XLOPER12 type = type_mask(xltypeMulti);
    XLOPER12 result{};
    call(xlCoerce, &result, {x, &type});
    return text_result(u"leaked");
}

// Frees one coerced text twice, then a record the host never filled.
FAKE_EXPORT XLOPER12* XLL_CALL fake_double_free(XLOPER12* x) {
    XLOPER12 type = type_mask(xltypeStr);
    XLOPER12 result{};
    call(xlCoerce, &result, {x, &type});
    // Keeps the record as it was before the first xlFree, so the second call presents the same
    // text again even if the first one changes `result`.
    XLOPER12 copy = result;
    call(xlFree, nullptr, {&result});
    call(xlFree, nullptr, {&copy});
    XLOPER12 own = text(u"own");
    call(xlFree, nullptr, {&own});
    // This text was allocated here by text(), so the add-in deletes it itself.
    delete[] own.val.str;
    return text_result(u"freed");
}

// Thread-safe, as fake_add.
FAKE_EXPORT double XLL_CALL fake_add_safe(double a, double b) { return a + b; }

// Thread-safe: the sum of the numbers of a range. A range with a cell not yet
// calculated gives a constant record, which the host discards.
FAKE_EXPORT XLOPER12* XLL_CALL fake_sum_safe(XLOPER12* range) {
    // Carries no xlbitDLLFree and is static, so it must never reach xlAutoFree12, which would
    // delete it. Nothing writes to it after its initialisation, so several threads may return it
    // at once.
    static XLOPER12 discarded{.val = {.err = xlerrValue}, .xltype = xltypeErr};
    XLOPER12 type = type_mask(xltypeMulti);
    XLOPER12 cells{};
    if (call(xlCoerce, &cells, {range, &type}) == xlretUncalced) {
        return &discarded;
    }
    double sum = 0;
    // The type is tested before the array's size is read, so a result that is not an array adds
    // nothing. Cells other than numbers count as 0: 1, "a" and 2.5 give 3.5.
    for (int i = 0; (cells.xltype & 0x0FFF) == xltypeMulti && i < cells.val.array.rows * cells.val.array.columns; ++i) {
        const XLOPER12& cell = cells.val.array.lparray[i];
        sum += (cell.xltype & 0x0FFF) == xltypeNum ? cell.val.num : 0;
    }
    call(xlFree, nullptr, {&cells});
    auto* result = new XLOPER12(number(sum));
    result->xltype |= xlbitDLLFree;
    return result;
}

// Registers the table's functions in order and stores their ids for xlAutoClose. Returns 1, the
// value by which an add-in reports success.
FAKE_EXPORT int XLL_CALL xlAutoOpen() {
    XLOPER12 module{};
    // The add-in's own path, the first argument of each registration. The records below share this
    // one text, so it is released once, after the loop.
    call(xlGetName, &module, {});
    for (std::size_t i = 0; i < std::size(functions); ++i) {
        const Function& f = functions[i];
        std::vector<XLOPER12> records = {module, text(ascii(f.name)), text(ascii(f.type_text)), text(ascii(f.name)),
                                         text(ascii(f.argument_names)), number(1), text(u"Fake"), text(u""),
                                         text(u""), text(ascii(std::string("Help of ") + f.name))};
        // Adds one help per argument after the ten fixed records; with the closing empty text,
        // fake_add passes 10 + 2 + 1 = 13.
        for (int a = 0; a < f.arguments; ++a) {
            records.push_back(text(ascii("argument " + std::to_string(a + 1))));
        }
        records.push_back(text(u""));
        std::vector<XLOPER12*> pointers;
        for (XLOPER12& r : records) {
            // Addresses are taken once `records` has its final size; a later push_back could move
            // the elements and leave these pointers dangling.
            pointers.push_back(&r);
        }
        XLOPER12 id{};
        call(xlfRegister, &id, pointers);
        register_ids[i] = (id.xltype & 0x0FFF) == xltypeNum ? id.val.num : 0;
        // Starts at 1 because record 0 is the host's module name. The others were allocated by
        // text(), apart from the number, which has no buffer and is passed over by the type test.
        for (std::size_t r = 1; r < records.size(); ++r) {
            if (records[r].xltype == xltypeStr) {
                delete[] records[r].val.str;
            }
        }
    }
    call(xlFree, nullptr, {&module});
    return 1;
}

// Hands back the stored ids in the order of the table, including any 0 left by a registration that
// returned no number.
FAKE_EXPORT int XLL_CALL xlAutoClose() {
    for (double id : register_ids) {
        XLOPER12 record = number(id);
        call(xlfUnregister, nullptr, {&record});
    }
    return 1;
}

FAKE_EXPORT XLOPER12* XLL_CALL xlAddInManagerInfo12(XLOPER12* action) {
    XLOPER12 x = type_mask(xltypeInt);
    call(xlCoerce, &x, {action, &x});
    // Read before xlFree, since the record must not be used once it has been released.
    const bool one = (x.xltype & 0x0FFF) == xltypeInt && x.val.w == 1;
    call(xlFree, nullptr, {&x});
    if (one) {
        return text_result(u"Fake add-in");
    }
    auto* error = new XLOPER12{};
    // An error holds no buffer, but the record itself comes from new, so it needs the bit to be
    // returned and deleted.
    error->xltype = xltypeErr | xlbitDLLFree;
    error->val.err = xlerrValue;
    return error;
}

// The counterpart of the records returned with xlbitDLLFree. The host calls it when it has
// finished reading one, and it must run in this module, whose allocator created them.
FAKE_EXPORT void XLL_CALL xlAutoFree12(XLOPER12* x) {
    if (x == nullptr) {
        return;
    }
    // Text results own a second allocation, which has to go before the record that points to it.
    // Number and error results consist of the record alone.
    if (x->xltype == (xltypeStr | xlbitDLLFree)) {
        delete[] x->val.str;
    }
    delete x;
}
