// A small in-process stand-in for Excel's callback, enough for the composition readers:
// xlCoerce of a sheet reference, an array or a value to xltypeMulti, of a cell to
// xltypeNum, and xlFree. It counts what it hands out, so a test can see that every
// coerced record was released exactly once.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "addin/entry_points.h"
#include "addin/xloper12.h"

namespace fake_excel {

struct Cell {
    std::uint32_t type = xltypeNil;  // xltypeNum, xltypeStr, xltypeBool, xltypeErr
    double number = 0;               // the number, or 0/1 for a boolean
    std::u16string text;
    std::int32_t error = xlerrValue;
};

inline Cell number(double x) { return {xltypeNum, x, {}, 0}; }
inline Cell text(std::u16string s) { return {xltypeStr, 0, std::move(s), 0}; }
inline Cell boolean(bool b) { return {xltypeBool, b ? 1.0 : 0.0, {}, 0}; }
inline Cell error(std::int32_t e) { return {xltypeErr, 0, {}, e}; }

// The active sheet, sparse, by 0-based (row, column).
inline std::map<std::pair<int, int>, Cell> sheet;

// Blocks (arrays and texts) handed out by xlCoerce and not yet freed.
inline std::set<const void*> live_blocks;
inline long coerce_calls = 0;
inline long free_calls = 0;

inline char16_t* new_text(const std::u16string& s) {
    auto* t = new char16_t[s.size() + 2];
    t[0] = static_cast<char16_t>(s.size());
    s.copy(t + 1, s.size());
    t[s.size() + 1] = 0;
    live_blocks.insert(t);
    return t;
}

inline XLOPER12 cell_record(const Cell& c) {
    XLOPER12 r{};
    r.xltype = c.type;
    if (c.type == xltypeNum) r.val.num = c.number;
    if (c.type == xltypeBool) r.val.xbool = c.number != 0;
    if (c.type == xltypeErr) r.val.err = c.error;
    if (c.type == xltypeStr) r.val.str = new_text(c.text);
    return r;
}

// Copies a cell of an argument array into a coerced array (texts duplicated).
inline XLOPER12 copy_record(const XLOPER12& v) {
    XLOPER12 r = v;
    if (v.xltype == xltypeStr) r.val.str = new_text(std::u16string(v.val.str + 1, v.val.str[0]));
    return r;
}

inline XLOPER12 new_multi(std::int32_t rows, std::int32_t columns) {
    XLOPER12 m{};
    m.xltype = xltypeMulti;
    m.val.array.rows = rows;
    m.val.array.columns = columns;
    m.val.array.lparray = new XLOPER12[std::size_t(rows) * std::size_t(columns)]{};
    live_blocks.insert(m.val.array.lparray);
    return m;
}

inline void coerce_to_multi(const XLOPER12& source, XLOPER12& result) {
    if (source.xltype == xltypeSRef) {
        const XLREF12& ref = source.val.sref.ref;
        XLOPER12 m = new_multi(ref.rwLast - ref.rwFirst + 1, ref.colLast - ref.colFirst + 1);
        for (auto it = sheet.lower_bound({ref.rwFirst, 0}); it != sheet.end() && it->first.first <= ref.rwLast; ++it) {
            const auto [row, column] = it->first;
            if (column < ref.colFirst || column > ref.colLast) continue;
            m.val.array.lparray[std::size_t(row - ref.rwFirst) * m.val.array.columns + (column - ref.colFirst)] =
                cell_record(it->second);
        }
        for (std::int64_t i = 0, n = std::int64_t(m.val.array.rows) * m.val.array.columns; i < n; ++i)
            if (m.val.array.lparray[i].xltype == 0) m.val.array.lparray[i].xltype = xltypeNil;
        result = m;
    } else if (source.xltype == xltypeMulti) {
        XLOPER12 m = new_multi(source.val.array.rows, source.val.array.columns);
        for (std::int64_t i = 0, n = std::int64_t(source.val.array.rows) * source.val.array.columns; i < n; ++i)
            m.val.array.lparray[i] = copy_record(source.val.array.lparray[i]);
        result = m;
    } else if (source.xltype == xltypeNum || source.xltype == xltypeStr || source.xltype == xltypeBool) {
        XLOPER12 m = new_multi(1, 1);
        m.val.array.lparray[0] = copy_record(source);
        result = m;
    } else {
        result = XLOPER12{};
        result.xltype = xltypeErr;
        result.val.err = xlerrValue;
    }
}

inline void coerce_to_number(const XLOPER12& source, XLOPER12& result) {
    result = XLOPER12{};
    result.xltype = xltypeNum;
    if (source.xltype == xltypeNum) {
        result.val.num = source.val.num;
    } else if (source.xltype == xltypeBool) {
        result.val.num = source.val.xbool != 0;
    } else if (source.xltype == xltypeNil || source.xltype == xltypeMissing) {
        result.val.num = 0;
    } else if (source.xltype == xltypeStr) {
        const std::u16string s(source.val.str + 1, source.val.str[0]);
        std::string narrow(s.begin(), s.end());
        char* end = nullptr;
        result.val.num = std::strtod(narrow.c_str(), &end);
        if (narrow.empty() || *end != 0) result.xltype = xltypeErr, result.val.err = xlerrValue;
    } else if (source.xltype == xltypeErr) {
        result.xltype = xltypeErr;
        result.val.err = source.val.err;
    } else {
        result.xltype = xltypeErr;
        result.val.err = xlerrValue;
    }
}

inline void free_record(XLOPER12& v) {
    if (v.xltype == xltypeStr && live_blocks.erase(v.val.str) == 1) {
        delete[] v.val.str;
    } else if (v.xltype == xltypeMulti && live_blocks.count(v.val.array.lparray) == 1) {
        for (std::int64_t i = 0, n = std::int64_t(v.val.array.rows) * v.val.array.columns; i < n; ++i)
            free_record(v.val.array.lparray[i]);
        live_blocks.erase(v.val.array.lparray);
        delete[] v.val.array.lparray;
    }
}

inline int XLL_CALL callback(int function, int count, XLOPER12** arguments, XLOPER12* result) {
    if (function == xlFree) {
        ++free_calls;
        for (int i = 0; i < count; ++i) free_record(*arguments[i]);
        return xlretSuccess;
    }
    if (function == xlCoerce && count == 2) {
        ++coerce_calls;
        const XLOPER12 source = *arguments[0];
        const std::uint32_t target = static_cast<std::uint32_t>(arguments[1]->val.w);
        if (target == xltypeMulti)
            coerce_to_multi(source, *result);
        else if (target == xltypeNum)
            coerce_to_number(source, *result);
        else
            return xlretFailed;
        return xlretSuccess;
    }
    return xlretFailed;
}

// Hands the fake to the add-in's callback bridge; the first call in a process wins.
inline void install() { SetExcel12EntryPt(&callback); }

// A reference to the rectangle of the fake sheet, 0-based and inclusive.
inline XLOPER12 reference(int first_row, int last_row, int first_column, int last_column) {
    XLOPER12 r{};
    r.xltype = xltypeSRef;
    r.val.sref.count = 1;
    r.val.sref.ref = {first_row, last_row, first_column, last_column};
    return r;
}

}  // namespace fake_excel
