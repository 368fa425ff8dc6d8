// The add-in in a process whose main program exports no "MdCallBack12": nothing reaches
// Excel until Excel hands its callback over, and nothing fails worse than that.
#include <gtest/gtest.h>

#include "addin/entry_points.h"
#include "addin/xl_values.h"

namespace {

int handed_over_calls = 0;

int XLL_CALL handed_over(int function, int, XLOPER12**, XLOPER12* result) {
    ++handed_over_calls;
    if (function == xlCoerce) {
        result->val.num = 4.5;
        result->xltype = xltypeNum;
    }
    return xlretSuccess;
}

int XLL_CALL later(int, int, XLOPER12**, XLOPER12*) {
    ADD_FAILURE() << "a second callback replaced the first";
    return xlretFailed;
}

TEST(WithoutHost, CallsFailAndRecordsStayAsSetUp) {
    XLOPER12 result{};
    EXPECT_EQ(Excel12(xlfUnregister, &result, 0), xlretFailed);
    EXPECT_EQ(Excel12(xlfUnregister, &result, 300), xlretFailed);
    EXPECT_EQ(result.xltype, 0u);

    XLOPER12 ash{};
    ash.val.num = 2.5;
    ash.xltype = xltypeNum;
    EXPECT_EQ(xl_optional_number(&ash), 0);  // not 1, the type request left in place

    XLOPER12 multi{};
    EXPECT_FALSE(coerce_to_multi(&ash, multi));

    EXPECT_EQ(xlAutoOpen(), 1);
    EXPECT_EQ(xlAutoClose(), 1);
    XLOPER12* info = xlAddInManagerInfo12(&ash);
    EXPECT_EQ(info->xltype, 0x4010u);
    xlAutoFree12(info);
}

TEST(WithoutHost, HandedOverCallbackIsKept) {
    SetExcel12EntryPt(&handed_over);
    SetExcel12EntryPt(&later);
    EXPECT_EQ(Excel12(xlfUnregister, nullptr, 0), xlretSuccess);
    EXPECT_EQ(Excel12(xlfUnregister, nullptr, 256), xlretInvCount);
    EXPECT_EQ(handed_over_calls, 1);
    XLOPER12 ash{};
    ash.xltype = xltypeNum;
    EXPECT_EQ(xl_optional_number(&ash), 4.5);
}

}  // namespace
