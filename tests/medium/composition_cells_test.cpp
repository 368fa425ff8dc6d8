// X_Y and Y_X writing a converted composition into the fake running Excel.
#include <gtest/gtest.h>

#include <string>

#include "addin/errors.h"
#include "addin/xloper12.h"
#include "fake_callback.h"
#include "fake_excel.h"

XLL_EXPORT XLOPER12* XLL_CALL X_Y(XLOPER12* volumeComposition, XLOPER12* topLeftCell);
XLL_EXPORT XLOPER12* XLL_CALL Y_X(XLOPER12* massComposition, XLOPER12* topLeftCell);
XLL_EXPORT void XLL_CALL xlAutoFree12(XLOPER12* p);

namespace {

using medium_test::fake_callback;
using medium_test::fake_excel;

std::u16string take_text(XLOPER12* result) {
    EXPECT_EQ(result->xltype, xltypeStr | xlbitDLLFree);
    std::u16string text(result->val.str + 1, result->val.str[0]);
    xlAutoFree12(result);
    return text;
}

void reset_excel(bool running = true) {
    medium_test::reset_fake_excel(running);
    medium_test::reset_fake_callback();
}

struct Row {
    std::u16string name;
    double percent;
};

void expect_block(int row, int column, const std::vector<Row>& rows, double tolerance) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = row + static_cast<int>(i);
        const auto& name = fake_excel().cells[{r, column}];
        const auto& value = fake_excel().cells[{r, column + 1}];
        EXPECT_EQ(name.type, VT_BSTR);
        EXPECT_EQ(name.text, rows[i].name) << "row " << r;
        EXPECT_EQ(value.type, VT_R8);
        EXPECT_NEAR(value.number, rows[i].percent, tolerance) << "row " << r;
    }
    EXPECT_EQ(fake_excel().cells.size() - 2 * rows.size(), 0u);
    EXPECT_EQ(fake_callback().freed, fake_callback().filled);
    EXPECT_EQ(medium_test::live_callback_blocks(), 0);
    EXPECT_EQ(medium_test::live_fake_objects(), 0);
}

struct Counted {
    std::u16string text;
    XLOPER12 record{};
    explicit Counted(const std::u16string& t) : text(1, static_cast<char16_t>(t.size())) {
        text += t;
        record = medium_test::text_argument(text.c_str());
    }
};

TEST(CompositionCells, OmittedCompositionIsDryAirWrittenBelowTheCaller) {
    reset_excel();
    fake_callback().caller = {5, 2};
    XLOPER12 missing = medium_test::missing_argument();
    EXPECT_EQ(take_text(X_Y(&missing, &missing)), u"X_Y");
    expect_block(6, 2, {{u"Ar", 1.2653}, {u"CO2", 0.0505}, {u"N2", 75.5425}, {u"O2", 23.1417}}, 1e-12);
}

TEST(CompositionCells, FlueGasAsVolumePercentAtTheGivenCell) {
    reset_excel();
    fake_callback().caller = {1, 1};
    Counted gas(u"fluegas");
    XLOPER12 top_left = medium_test::sheet_range(10, 4, 10, 4);
    EXPECT_EQ(take_text(Y_X(&gas.record, &top_left)), u"Y_X");
    expect_block(10, 4, {{u"CO2", 13.00003}, {u"H2O", 10.99996}, {u"O2", 3.99997}, {u"N2", 72.00004}}, 5e-6);
}

TEST(CompositionCells, RangeOfVolumePercentsBecomesMassPercents) {
    reset_excel();
    fake_excel().cells[{1, 1}] = {VT_BSTR, 0, u"n2"};
    fake_excel().cells[{1, 2}] = {VT_R8, 79, {}};
    fake_excel().cells[{2, 1}] = {VT_BSTR, 0, u"O2"};
    fake_excel().cells[{2, 2}] = {VT_R8, 21, {}};
    fake_callback().caller = {3, 1};
    XLOPER12 range = medium_test::sheet_range(1, 1, 2, 2);
    XLOPER12 missing = medium_test::missing_argument();
    EXPECT_EQ(take_text(X_Y(&range, &missing)), u"X_Y");
    fake_excel().cells.erase({1, 1});
    fake_excel().cells.erase({1, 2});
    fake_excel().cells.erase({2, 1});
    fake_excel().cells.erase({2, 2});
    expect_block(4, 1, {{u"N2", 76.708249}, {u"O2", 23.291751}}, 5e-7);
}

TEST(CompositionCells, FailuresInTheirOrder) {
    XLOPER12 missing = medium_test::missing_argument();
    Counted steam(u"Steam");
    XLOPER12 top_left = medium_test::sheet_range(3, 3, 3, 3);

    reset_excel();
    // Not called from a cell and no top-left cell: the address fails before the gas.
    EXPECT_EQ(take_text(X_Y(&missing, &missing)), load_message(1004));
    EXPECT_EQ(take_text(Y_X(&steam.record, &missing)), load_message(1004));
    EXPECT_EQ(take_text(Y_X(&steam.record, &top_left)), load_message(1017));
    fake_excel().puts_allowed = 3;
    EXPECT_EQ(take_text(X_Y(&missing, &top_left)), load_message(1005));
    EXPECT_EQ(fake_excel().cells.size(), 3u);
    EXPECT_EQ(fake_callback().freed, fake_callback().filled);
    EXPECT_EQ(medium_test::live_fake_objects(), 0);

    // No running Excel: success, nothing written.
    reset_excel(false);
    EXPECT_EQ(take_text(Y_X(&missing, &top_left)), u"Y_X");
    EXPECT_TRUE(fake_excel().cells.empty());
}

}  // namespace
