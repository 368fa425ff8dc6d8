// Records the add-in builds for Excel and the readers of records Excel passes in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/entry_points.h"
#include "addin/xl_values.h"
#include "tests/addin/fake_excel.h"

namespace {

struct FreeRecord {
    void operator()(XLOPER12* record) const { xlAutoFree12(record); }
};
using Result = std::unique_ptr<XLOPER12, FreeRecord>;

std::u16string counted(const XLOPER12& record) {
    return std::u16string(record.val.str + 1, static_cast<std::uint16_t>(record.val.str[0]));
}

class XlValues : public testing::Test {
protected:
    void SetUp() override { fake_excel::reset(); }
    void TearDown() override {
        EXPECT_TRUE(fake_excel::state().outstanding.empty()) << "a record Excel filled in was not freed";
        EXPECT_EQ(fake_excel::state().bad_frees, 0);
    }
};

TEST_F(XlValues, NumberResultIsDllOwnedNumber) {
    const Result r(make_number_result(-273.15));
    EXPECT_EQ(r->xltype, 0x4001u);
    EXPECT_EQ(r->val.num, -273.15);
}

TEST_F(XlValues, TextResultIsCountedAndTerminated) {
    struct Case {
        std::size_t length;
        std::uint16_t count;
    };
    // The count is the length truncated to 16 bits; the buffer holds exactly what it
    // counts, so Excel never reads beyond it.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{65535, 65535}, Case{65536, 0}, Case{65539, 3}}) {
        const Result r(make_text_result(std::u16string(c.length, u'ж')));
        EXPECT_EQ(r->xltype, 0x4002u);
        ASSERT_NE(r->val.str, nullptr);
        EXPECT_EQ(static_cast<std::uint16_t>(r->val.str[0]), c.count) << c.length;
        EXPECT_EQ(r->val.str[c.count + 1], u'\0') << c.length;
        EXPECT_EQ(counted(*r), std::u16string(c.count, u'ж'));
    }
}

TEST_F(XlValues, AutoFreeReleasesEveryKindOfResult) {
    // Under the sanitizers a leak, double or mismatched release shows here.
    xlAutoFree12(make_number_result(1));
    xlAutoFree12(make_text_result(u"Vestrand"));
    xlAutoFree12(make_text_result(u""));
    xlAutoFree12(nullptr);
}

TEST_F(XlValues, TextOfOnlyPlainTextRecords) {
    std::u16string storage;
    XLOPER12 flagged = fake_excel::text(u"abc", storage);
    flagged.xltype |= xlbitXLFree;
    std::u16string empty_storage;
    std::u16string text_storage;
    const struct {
        const char* what;
        XLOPER12 record;
        std::u16string expected;
    } cases[] = {
        {"number", fake_excel::number(2.5), u""},
        {"missing", fake_excel::missing(), u""},
        {"empty text", fake_excel::text(u"", empty_storage), u""},
        {"text", fake_excel::text(u"C:\\Данные\\пар.cmp", text_storage), u"C:\\Данные\\пар.cmp"},
        {"text with a flag", flagged, u""},
        {"reference", fake_excel::sref(0, 0, 0, 0), u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xl_text(&c.record), c.expected) << c.what;
    }
}

TEST_F(XlValues, OptionalNumber) {
    std::u16string number_text;
    std::u16string word;
    const struct {
        const char* what;
        XLOPER12 record;
        double expected;
    } cases[] = {
        {"missing", fake_excel::missing(), 0},
        {"number", fake_excel::number(2.5), 2.5},
        {"integer", fake_excel::integer(3), 3},
        {"text of a number", fake_excel::text(u"0.25", number_text), 0.25},
        {"text", fake_excel::text(u"ash", word), 0},
        {"error", fake_excel::error(xlerrNA), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xl_optional_number(&c.record), c.expected) << c.what;
    }
    // A missing argument is answered without asking Excel.
    EXPECT_EQ(fake_excel::calls_of(xlCoerce).size(), std::size(cases) - 1);
}

TEST_F(XlValues, CoerceReferenceToMulti) {
    fake_excel::state().sheet = {{{3, 1}, 79.0}, {{4, 1}, 21.0}};
    const XLOPER12 range = fake_excel::sref(3, 4, 0, 1);
    {
        ExcelOwned multi;
        ASSERT_TRUE(coerce_to_multi(&range, multi.value));
        EXPECT_EQ(multi.value.val.array.rows, 2);
        EXPECT_EQ(multi.value.val.array.columns, 2);
        const XLOPER12* cells = multi.value.val.array.lparray;
        EXPECT_EQ(cells[0].xltype, xltypeNil);
        EXPECT_EQ(cells[1 * 2 + 1].val.num, 21.0);
    }
    ExcelOwned not_a_range;
    const XLOPER12 error = fake_excel::error(xlerrRef);
    EXPECT_FALSE(coerce_to_multi(&error, not_a_range.value));
}

TEST_F(XlValues, CellPositionOfSingleAreaReferencesOnly) {
    const CellPosition b5 = cell_position(fake_excel::sref(4, 9, 1, 3));
    EXPECT_EQ(b5.row, 5);
    EXPECT_EQ(b5.column, 2);
    XLOPER12 other_sheet{};
    other_sheet.xltype = xltypeRef;
    for (const XLOPER12& r : {other_sheet, fake_excel::number(5), fake_excel::missing()}) {
        const CellPosition none = cell_position(r);
        EXPECT_EQ(none.row, 0);
        EXPECT_EQ(none.column, 0);
    }
}

TEST_F(XlValues, Excel12PassesArgumentsAndLimitsTheirCount) {
    XLOPER12 arguments[256];
    for (int i = 0; i < 256; ++i) {
        arguments[i] = fake_excel::number(i);
    }
    XLOPER12* pointers[256];
    for (int i = 0; i < 256; ++i) {
        pointers[i] = &arguments[i];
    }
    EXPECT_EQ(Excel12v(xlfUnregister, nullptr, 256, pointers), xlretInvCount);
    EXPECT_EQ(Excel12v(xlfUnregister, nullptr, -1, pointers), xlretInvCount);
    EXPECT_EQ(Excel12(xlfUnregister, nullptr, 256), xlretInvCount);
    EXPECT_TRUE(fake_excel::state().calls.empty());

    ASSERT_EQ(Excel12v(xlfUnregister, nullptr, 255, pointers), xlretSuccess);
    ASSERT_EQ(Excel12(xlfUnregister, nullptr, 3, pointers[7], pointers[8], pointers[9]), xlretSuccess);
    const auto calls = fake_excel::calls_of(xlfUnregister);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].arguments.size(), 255u);
    EXPECT_EQ(calls[0].arguments[254].num, 254);
    ASSERT_EQ(calls[1].arguments.size(), 3u);
    EXPECT_EQ(calls[1].arguments[2].num, 9);
}

// The host's own export wins over a callback handed over later.
int XLL_CALL other_callback(int, int, XLOPER12**, XLOPER12*) {
    ADD_FAILURE() << "the handed-over callback was used";
    return xlretFailed;
}

TEST_F(XlValues, HostExportTakesPrecedenceOverHandedOverCallback) {
    SetExcel12EntryPt(&other_callback);
    EXPECT_EQ(Excel12(xlfUnregister, nullptr, 0), xlretSuccess);
    EXPECT_EQ(fake_excel::calls_of(xlfUnregister).size(), 1u);
}

}  // namespace
