// Records the add-in builds for Excel and the readers of records Excel passes in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/entry_points.h"
#include "addin/xl_values.h"
#include "host/evaluate.h"
#include "tests/host/in_process.h"

namespace {

// Gives a result back through xlAutoFree12, the way Excel returns it, so the release path runs
// even when an ASSERT leaves the test early.
struct FreeRecord {
    void operator()(XLOPER12* record) const { xlAutoFree12(record); }
};
using Result = std::unique_ptr<XLOPER12, FreeRecord>;

// The first unit holds the count and the characters start at index 1. The copy goes by the count
// alone, so a wrong count shows up as a wrong text.
std::u16string counted(const XLOPER12& record) {
    return std::u16string(record.val.str + 1, static_cast<std::uint16_t>(record.val.str[0]));
}

using XlValues = InProcessExcel;

TEST_F(XlValues, NumberResultIsDllOwnedNumber) {
    const Result r(make_number_result(-273.15));
    // 0x4001 is xltypeNum (1) with xlbitDLLFree (0x4000), the bit that makes Excel hand the record
    // back to xlAutoFree12 once it has taken the value.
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
        // For 65539 = 65536 + 3 characters the count wraps to 3, so three characters are read back
        // and the terminator is expected at index 4.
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
    // A null pointer has to be accepted as having no record to release.
    xlAutoFree12(nullptr);
}

TEST_F(XlValues, TextOfOnlyPlainTextRecords) {
    RecordStorage texts;
    XLOPER12 flagged = value_record(text_value(u"abc"), texts);
    // The extra bit makes the type differ from a bare xltypeStr, so the reader must answer with an
    // empty text although the characters are there.
    flagged.xltype |= xlbitXLFree;
    const struct {
        const char* what;
        XLOPER12 record;
        std::u16string expected;
    } cases[] = {
        {"number", number_record(2.5), u""},
        {"missing", missing_record(), u""},
        {"empty text", value_record(text_value(u""), texts), u""},
        {"text", value_record(text_value(u"C:\\Данные\\пар.cmp"), texts), u"C:\\Данные\\пар.cmp"},
        {"text with a flag", flagged, u""},
        {"reference", reference_record("A1"), u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xl_text(&c.record), c.expected) << c.what;
    }
}

TEST_F(XlValues, OptionalNumber) {
    RecordStorage texts;
    const struct {
        const char* what;
        XLOPER12 record;
        double expected;
    } cases[] = {
        {"missing", missing_record(), 0},
        {"number", number_record(2.5), 2.5},
        {"integer", integer_record(3), 3},
        {"text of a number", value_record(text_value(u"0.25"), texts), 0.25},
        {"text", value_record(text_value(u"ash"), texts), 0},
        {"error", value_record(error_value(xlerrNA), texts), 0},
        {"reference to a number", reference_record("C3"), 7.5},
    };
    // The reference record holds only the position of C3. Its value is looked up when the loop
    // coerces it, so the cell must be filled before then.
    set_cells(sheet, cell("C3"), {{"7.5"}});
    for (const auto& c : cases) {
        EXPECT_EQ(xl_optional_number(&c.record), c.expected) << c.what;
    }
    // A missing argument is answered without asking Excel.
    EXPECT_EQ(calls_of(xlCoerce).size(), std::size(cases) - 1);

    // When Excel cannot coerce, the value counts 0.
    host.controls.failing[xlCoerce] = xlretFailed;
    // This record gave 2.5 above. It gives 0 now because even a plain number is read through
    // xlCoerce, not straight from the record.
    EXPECT_EQ(xl_optional_number(&cases[1].record), 0);
    EXPECT_EQ(xl_optional_number(&cases[6].record), 0);
}

TEST_F(XlValues, CoerceReferenceToMulti) {
    // Only B4 and B5 are filled, so column A of the range stays blank and must arrive as xltypeNil
    // cells.
    set_cells(sheet, cell("B4"), {{"79"}, {"21"}});
    const XLOPER12 range = reference_record("A4:B5");
    {
        ExcelOwned multi;
        ASSERT_TRUE(coerce_to_multi(&range, multi.value));
        EXPECT_EQ(multi.value.val.array.rows, 2);
        EXPECT_EQ(multi.value.val.array.columns, 2);
        const XLOPER12* cells = multi.value.val.array.lparray;
        EXPECT_EQ(cells[0].xltype, xltypeNil);
        // Cells lie row by row: row 1 times 2 columns plus column 1 is index 3, which is B5 with
        // 21.
        EXPECT_EQ(cells[1 * 2 + 1].val.num, 21.0);
    }
    ExcelOwned not_a_range;
    RecordStorage none;
    const XLOPER12 error = value_record(error_value(xlerrRef), none);
    // An error value yields no array, so the caller must look at the returned flag before it reads
    // val.array.
    EXPECT_FALSE(coerce_to_multi(&error, not_a_range.value));

    // A coercion Excel fails leaves no record to free.
    host.controls.failing[xlCoerce] = xlretFailed;
    ExcelOwned failed;
    EXPECT_FALSE(coerce_to_multi(&range, failed.value));
}

TEST_F(XlValues, ReleasedRecordsAreNotReadAgain) {
    // The host overwrites what xlFree releases: a text read after its release would
    // come out as poison here (and as a use after free under the sanitizers).
    host.controls.poison_freed = true;
    set_cells(sheet, cell("A1"), {{"N2", "79"}, {"O2", "21"}});
    const XLOPER12 range = reference_record("A1:B2");
    XLOPER12 multi{};
    ASSERT_TRUE(coerce_to_multi(&range, multi));
    // Index 2 is row 1, column 0 of the two-column array, that is A2 with "O2". The reference
    // points into the array, so it may not be used after the release.
    const XLOPER12& name = multi.val.array.lparray[2];
    ASSERT_EQ(name.xltype, xltypeStr);
    EXPECT_EQ(xl_text(&name), u"O2");
    // The address is saved now because reaching it later through the cell would read the released
    // array.
    const char16_t* characters = name.val.str;
    xl_release(&multi);
    // Index 1 is the first character after the count, which the poisoning has overwritten.
    EXPECT_EQ(characters[1], 0xDEDE);
    // One xlFree for the outer array covers the texts inside it. Cells are not released one by
    // one.
    EXPECT_EQ(host.controls.counts[xlFree], 1);
}

TEST_F(XlValues, CellPositionOfSingleAreaReferencesOnly) {
    // The position is that of the top left cell, counted from 1: B5 is row 5, column 2, and the
    // extent to D10 plays no part.
    const CellPosition b5 = cell_position(reference_record("B5:D10"));
    EXPECT_EQ(b5.row, 5);
    EXPECT_EQ(b5.column, 2);
    XLOPER12 other_sheet{};
    other_sheet.xltype = xltypeRef;
    // Records without a usable position give row 0 and column 0, which cannot be mistaken for a
    // cell because real positions start at 1.
    for (const XLOPER12& r : {other_sheet, number_record(5), missing_record()}) {
        const CellPosition none = cell_position(r);
        EXPECT_EQ(none.row, 0);
        EXPECT_EQ(none.column, 0);
    }
}

TEST_F(XlValues, Excel12PassesArgumentsAndLimitsTheirCount) {
    // One record more than the 255 arguments a call may carry, each numbered by its index so that
    // order and count can be read from the recorded call.
    XLOPER12 arguments[256];
    for (int i = 0; i < 256; ++i) {
        arguments[i] = number_record(i);
    }
    XLOPER12* pointers[256];
    for (int i = 0; i < 256; ++i) {
        pointers[i] = &arguments[i];
    }
    EXPECT_EQ(Excel12v(xlfRegister, nullptr, 256, pointers), xlretInvCount);
    EXPECT_EQ(Excel12v(xlfRegister, nullptr, -1, pointers), xlretInvCount);
    // The call claims 256 arguments but passes none, so the count has to be refused before the
    // variable arguments are read.
    EXPECT_EQ(Excel12(xlfRegister, nullptr, 256), xlretInvCount);
    // The refusals come from the add-in's side: the host has recorded no call at all.
    EXPECT_TRUE(host.controls.calls.empty());

    // 255 is the largest accepted count. The last argument, index 254, must arrive with the value
    // 254.
    ASSERT_EQ(Excel12v(xlfRegister, nullptr, 255, pointers), xlretSuccess);
    ASSERT_EQ(Excel12(xlfRegister, nullptr, 3, pointers[7], pointers[8], pointers[9]), xlretSuccess);
    const auto calls = calls_of(xlfRegister);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].arguments.size(), 255u);
    EXPECT_EQ(calls[0].arguments[254].number, 254);
    ASSERT_EQ(calls[1].arguments.size(), 3u);
    EXPECT_EQ(calls[1].arguments[2].number, 9);
}

// The host's own export wins over a callback handed over later.
int XLL_CALL other_callback(int, int, XLOPER12**, XLOPER12*) {
    ADD_FAILURE() << "the handed-over callback was used";
    return xlretFailed;
}

TEST_F(XlValues, HostExportTakesPrecedenceOverHandedOverCallback) {
    // The callback handed over here fails the test if it runs, and the call recorded by the host
    // below shows which of the two was used.
    SetExcel12EntryPt(&other_callback);
    XLOPER12 id = number_record(1);
    EXPECT_EQ(Excel12(xlfUnregister, nullptr, 1, &id), xlretSuccess);
    EXPECT_EQ(calls_of(xlfUnregister).size(), 1u);
}

}  // namespace
