// Building result records for Excel and reading the arguments it passes.
#pragma once

#include <string>
#include <vector>

#include "xloper/xloper12.h"

// Calls back into Excel. No callback found: xlretFailed; more than 255 arguments:
// xlretInvCount. `result` may be null.
int Excel12(int function, XLOPER12* result, int count, ...);
int Excel12v(int function, XLOPER12* result, int count, XLOPER12* const* arguments);

// A new zero-filled DLL-owned record (xltypeNum | xlbitDLLFree) holding x.
XLOPER12* make_number_result(double x);
// A new DLL-owned counted text (xltypeStr | xlbitDLLFree); the count is the length
// truncated to 16 bits.
XLOPER12* make_text_result(std::u16string text);
// The characters of a plain xltypeStr record; every other record gives "".
std::u16string xl_text(const XLOPER12* v);
// Missing -> 0; otherwise the value coerced to a number (0 when it does not convert).
double xl_optional_number(const XLOPER12* v);
// xlFree of a record that Excel filled in.
void xl_release(XLOPER12* v);

// A record that Excel fills in for us, freed with xlFree when the scope ends,
// on every path.
struct ExcelOwned {
    XLOPER12 value{};
    bool filled = true;  // false when Excel answered without filling anything in
    ExcelOwned() = default;
    ExcelOwned(const ExcelOwned&) = delete;
    ExcelOwned& operator=(const ExcelOwned&) = delete;
    ~ExcelOwned() {
        if (filled) {
            xl_release(&value);
        }
    }
};

// Coerces `argument` into `multi` (xltypeMulti); true when the result is a multi.
// The caller releases `multi` (hold it in an ExcelOwned).
bool coerce_to_multi(const XLOPER12* argument, XLOPER12& multi);
// The same for a thread-safe function: when Excel answers that a cell of the range is
// not calculated yet, throws Uncalculated (errors.h), with nothing to release.
bool coerce_to_multi(const XLOPER12* argument, ExcelOwned& multi);

// 1-based row and column of the top-left cell of an xltypeSRef record, or of an
// xltypeRef of one area; (0, 0) for any other record.
struct CellPosition {
    int row = 0;
    int column = 0;
};
CellPosition cell_position(const XLOPER12& reference);

// The rectangles of a reference: the one of an xltypeSRef, every area of an xltypeRef;
// none for any other record.
std::vector<XLREF12> reference_areas(const XLOPER12& reference);
