// Result records the add-in hands to Excel, and readers of the records Excel passes in.
#include "addin/xl_values.h"

#include <cstdint>
#include <memory>

#include "addin/entry_points.h"
#include "addin/errors.h"

namespace {

// A new zero-filled record; Excel hands it back to xlAutoFree12.
std::unique_ptr<XLOPER12> new_record(std::uint32_t xltype) {
    auto record = std::make_unique<XLOPER12>();
    record->xltype = xltype;
    return record;
}

}  // namespace

XLOPER12* make_number_result(double x) {
    auto record = new_record(xltypeNum | xlbitDLLFree);
    record->val.num = x;
    return record.release();
}

XLOPER12* make_text_result(std::u16string text) {
    // Excel counts a text in 16 bits: a longer text keeps only that many characters,
    // so the count never claims more than the buffer holds.
    const auto count = static_cast<std::uint16_t>(text.size());
    auto characters = std::make_unique<char16_t[]>(count + 2u);
    characters[0] = static_cast<char16_t>(count);
    text.copy(characters.get() + 1, count);
    characters[count + 1u] = u'\0';
    auto record = new_record(xltypeStr | xlbitDLLFree);
    record->val.str = characters.release();
    return record.release();
}

XLL_EXPORT void XLL_CALL xlAutoFree12(XLOPER12* p) {
    if (p == nullptr) {
        return;
    }
    if (p->xltype == (xltypeStr | xlbitDLLFree)) {
        delete[] p->val.str;
    }
    delete p;
}

std::u16string xl_text(const XLOPER12* v) {
    if (v == nullptr || v->xltype != xltypeStr || v->val.str == nullptr) {
        return {};
    }
    const auto count = static_cast<std::uint16_t>(v->val.str[0]);
    return std::u16string(v->val.str + 1, count);
}

double xl_optional_number(const XLOPER12* v) {
    if (v == nullptr || v->xltype == xltypeMissing) {
        return 0;
    }
    XLOPER12 x{};
    x.val.w = static_cast<std::int32_t>(xltypeNum);
    x.xltype = xltypeInt;
    const int status = Excel12(xlCoerce, &x, 2, const_cast<XLOPER12*>(v), &x);
    double number = 0;
    // A call that did not reach Excel leaves the type request in place; that is no
    // number of the user's, so it reads as 0 like any value that does not convert.
    if (status == xlretSuccess) {
        if (x.xltype == xltypeNum) {
            number = x.val.num;
        } else if (x.xltype == xltypeInt) {
            number = x.val.w;
        }
    }
    xl_release(&x);
    return number;
}

void xl_release(XLOPER12* v) {
    Excel12(xlFree, nullptr, 1, v);
}

namespace {

// xlCoerce of `argument` to xltypeMulti into `multi`; Excel's return code.
int coerce_multi(const XLOPER12* argument, XLOPER12& multi) {
    multi = XLOPER12{};
    multi.val.w = static_cast<std::int32_t>(xltypeMulti);
    multi.xltype = xltypeInt;
    return Excel12(xlCoerce, &multi, 2, const_cast<XLOPER12*>(argument), &multi);
}

}  // namespace

bool coerce_to_multi(const XLOPER12* argument, XLOPER12& multi) {
    coerce_multi(argument, multi);
    return multi.xltype == xltypeMulti;
}

bool coerce_to_multi(const XLOPER12* argument, ExcelOwned& multi) {
    if (coerce_multi(argument, multi.value) == xlretUncalced) {
        multi.filled = false;  // nothing to give back
        throw Uncalculated{};
    }
    return multi.value.xltype == xltypeMulti;
}

CellPosition cell_position(const XLOPER12& reference) {
    const std::vector<XLREF12> areas = reference_areas(reference);
    if (areas.size() != 1) {
        return {};
    }
    return {areas[0].rwFirst + 1, areas[0].colFirst + 1};
}

std::vector<XLREF12> reference_areas(const XLOPER12& reference) {
    if (reference.xltype == xltypeSRef) {
        return {reference.val.sref.ref};
    }
    if (reference.xltype != xltypeRef || reference.val.mref.lpmref == nullptr) {
        return {};
    }
    const XLMREF12& mref = *reference.val.mref.lpmref;
    const XLREF12* rectangles = mref.reftbl;
    return std::vector<XLREF12>(rectangles, rectangles + mref.count);
}
