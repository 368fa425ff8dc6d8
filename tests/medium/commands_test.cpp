// loadCmp and saveCmp against the fake running Excel and the fake Excel callback.
#include "medium/load_save_commands.h"

#include <gtest/gtest.h>

#include "addin/errors.h"
#include "addin/xl_values.h"
#include "fake_callback.h"
#include "fake_excel.h"
#include "medium_fixtures.h"

XLL_EXPORT void XLL_CALL xlAutoFree12(XLOPER12* p);

namespace {

using medium_test::fake_callback;
using medium_test::fake_excel;
using medium_test::file_bytes;
using medium_test::sample_medium;
using medium_test::ScratchFolder;
using medium_test::sheet_range;

// The text of a result record, which is then handed back as Excel would.
std::u16string take_text(XLOPER12* result) {
    EXPECT_NE(result, nullptr);
    if (result == nullptr) {
        return {};
    }
    EXPECT_EQ(result->xltype, xltypeStr | xlbitDLLFree);
    std::u16string text(result->val.str + 1, result->val.str[0]);
    xlAutoFree12(result);
    return text;
}

// A counted text argument that lives as long as the test case.
struct TextArgument {
    std::u16string counted;
    XLOPER12 record;
    explicit TextArgument(const std::u16string& text)
        : counted(1, static_cast<char16_t>(text.size())), record{} {
        counted += text;
        record = medium_test::text_argument(counted.c_str());
    }
};

void reset_excel(bool running = true) {
    medium_test::reset_fake_excel(running);
    medium_test::reset_fake_callback();
}

// Every record the callback filled in was released, and every interface.
void expect_all_released() {
    EXPECT_EQ(fake_callback().freed, fake_callback().filled);
    EXPECT_EQ(medium_test::live_callback_blocks(), 0);
    EXPECT_EQ(medium_test::live_fake_objects(), 0);
}

const medium_test::FakeCell* cell(int row, int column) {
    const auto found = fake_excel().cells.find({row, column});
    return found == fake_excel().cells.end() ? nullptr : &found->second;
}

void set_number(int row, int column, double x) { fake_excel().cells[{row, column}] = {VT_R8, x, {}}; }
void set_text(int row, int column, std::u16string text) { fake_excel().cells[{row, column}] = {VT_BSTR, 0, text}; }

struct CommandTest : testing::Test {
    ScratchFolder folder{"commands"};
    std::u16string source = folder.file(u"boiler.cmp");
    medium::MediumTables medium = sample_medium(2, 3);
    void SetUp() override { ASSERT_TRUE(medium::write_cmp(source, medium)); }

    // loadCmp of the sample medium entered in (row, column) with no second argument.
    void load_from(int row, int column) {
        reset_excel();
        fake_callback().caller = {row, column};
        TextArgument name(source);
        XLOPER12 missing = medium_test::missing_argument();
        EXPECT_EQ(take_text(loadCmp(&name.record, &missing)), source);
    }

    std::u16string save(const std::u16string& path, XLOPER12 range) {
        TextArgument name(path);
        return take_text(saveCmp(&name.record, &range));
    }
};

TEST_F(CommandTest, LoadCmpInB2LaysTheTablesFromRow4WithTheEmptyRowAbove) {
    load_from(2, 2);
    expect_all_released();
    const int nP = 2;
    const int nT = 3;
    for (int k = 0; k < 5; ++k) {
        const int R = 4 + k * (nP + 2);
        for (int j = 0; j < nT; ++j) {
            ASSERT_NE(cell(R - 1, 2 + j), nullptr);
            EXPECT_EQ(cell(R - 1, 2 + j)->type, VT_BSTR);
            EXPECT_EQ(cell(R - 1, 2 + j)->text, u"");
        }
        EXPECT_EQ(cell(R - 1, 2 + nT), nullptr);
        EXPECT_EQ(cell(R, 2)->text, medium.table_names[k]);
        for (int j = 0; j < nT; ++j) {
            EXPECT_EQ(cell(R, 3 + j)->number, medium.temperatures[j]);
        }
        for (int i = 0; i < nP; ++i) {
            EXPECT_EQ(cell(R + 1 + i, 2)->number, medium.pressures[i]);
            for (int j = 0; j < nT; ++j) {
                EXPECT_EQ(cell(R + 1 + i, 3 + j)->number, medium.values[(k * nP + i) * nT + j]);
            }
        }
    }
    // 5 tables of (nP + 1) x (nT + 1) cells, plus nT blanks above each.
    EXPECT_EQ(fake_excel().cells.size(), 5u * (3 * 4 + 3));
    EXPECT_EQ(fake_excel().bad_calls, 0);
}

TEST_F(CommandTest, LoadCmpAtAGivenTopLeftCell) {
    const struct {
        int row, column;
    } targets[] = {{10, 4}, {1, 1}};
    for (const auto& t : targets) {
        reset_excel();
        fake_callback().caller = {2, 2};
        TextArgument name(source);
        XLOPER12 top_left = sheet_range(t.row, t.column, t.row + 3, t.column + 3);
        EXPECT_EQ(take_text(loadCmp(&name.record, &top_left)), source);
        EXPECT_EQ(cell(t.row, t.column)->text, u"h_pt");
        EXPECT_EQ(cell(t.row + 4, t.column)->text, u"lam_pt");
        expect_all_released();
    }
    // At row 1 there is no row above the first table to clear.
    EXPECT_EQ(cell(0, 1), nullptr);
}

TEST_F(CommandTest, SaveCmpOverWhatLoadCmpWroteGivesTheSameFile) {
    const auto original = file_bytes(folder.path / "boiler.cmp");
    const struct {
        const char* how;
        std::u16string label;
    } labels[] = {{"as written", u"rho_pt"}, {"upper case", u"RHO_PT"}, {"padded", u" \trho_pt  "}};
    for (const auto& l : labels) {
        load_from(2, 2);
        set_text(4 + 4 * 4, 2, l.label);
        ScratchFolder out("commands-out");
        const auto target = out.file(u"boiler.cmp");
        EXPECT_EQ(save(target, sheet_range(3, 2, 25, 6)), target) << l.how;
        expect_all_released();
        EXPECT_EQ(file_bytes(out.path / "boiler.cmp"), original) << l.how;
    }
}

TEST_F(CommandTest, PressuresMustMatchWithinTheTolerance) {
    const struct {
        double offset;
        bool saved;
    } cases[] = {{1e-13, false}, {1e-15, true}};
    for (const auto& c : cases) {
        load_from(2, 2);
        set_number(21, 2, medium.pressures[0] + c.offset);  // rho_pt's first pressure
        const auto text = save(folder.file(u"out.cmp"), sheet_range(3, 2, 25, 6));
        EXPECT_EQ(text, c.saved ? folder.file(u"out.cmp") : load_message(1011)) << c.offset;
        expect_all_released();
    }
}

// Each case breaks a correctly laid medium in one way; the first failing check names
// the text.
TEST_F(CommandTest, SaveCmpFailuresInTheirOrder) {
    const auto out = folder.file(u"out.cmp");
    const struct {
        const char* what;
        void (*change)();
        int message;
    } cases[] = {
        {"a title above the tables", [] { set_text(3, 2, u"Medium"); }, 1008},
        {"a bad label after the tables", [] { set_text(24, 3, u"x"); }, 1008},
        {"an empty cell in a table body", [] { fake_excel().cells.erase({5, 3}); }, 1009},
        {"a text in a table body", [] { set_text(9, 4, u"?"); }, 1009},
        {"a table without its name", [] { fake_excel().cells.erase({12, 2}); }, 1010},
        {"nu_pt without temperatures", [] { set_text(12, 3, u"t"); }, 1010},
        {"rho_pt one pressure short", [] { fake_excel().cells.erase({22, 2}); }, 1011},
        {"lam_pt with another temperature", [] { set_number(8, 4, 99.0); }, 1012},
        {"lam_pt with a fourth temperature", [] { set_number(8, 6, 99.0); }, 1009},
    };
    for (const auto& c : cases) {
        load_from(2, 2);
        c.change();
        EXPECT_EQ(save(out, sheet_range(3, 2, 25, 6)), load_message(c.message)) << c.what;
        expect_all_released();
    }

    load_from(2, 2);
    EXPECT_EQ(save(out, sheet_range(4, 2, 4, 2)), load_message(1007));
    EXPECT_EQ(save(out, medium_test::missing_argument()), load_message(1004));
    EXPECT_EQ(save(folder.file(u"no-such-folder/x.cmp"), sheet_range(3, 2, 25, 6)), load_message(1013));
    EXPECT_EQ(save(u"", sheet_range(3, 2, 25, 6)), load_message(1013));
    expect_all_released();
}

TEST_F(CommandTest, LoadCmpFailuresInTheirOrder) {
    reset_excel();
    XLOPER12 missing = medium_test::missing_argument();
    TextArgument bad(folder.file(u"absent.cmp"));
    TextArgument good(source);

    // No file and no position: the file is checked first.
    EXPECT_EQ(take_text(loadCmp(&bad.record, &missing)), load_message(1006));
    EXPECT_EQ(take_text(loadCmp(&good.record, &missing)), load_message(1004));
    XLOPER12 number{};
    number.xltype = xltypeNum;
    EXPECT_EQ(take_text(loadCmp(&number, &missing)), load_message(1006));

    fake_callback().caller = {2, 2};
    fake_excel().puts_allowed = 7;
    EXPECT_EQ(take_text(loadCmp(&good.record, &missing)), load_message(1005));
    EXPECT_EQ(fake_excel().cells.size(), 7u);  // what was written stays

    fake_excel().sheet_is_object = false;
    EXPECT_EQ(take_text(loadCmp(&good.record, &missing)), load_message(1005));
    expect_all_released();

    // No running Excel: the name comes back and nothing is written.
    reset_excel(false);
    fake_callback().caller = {2, 2};
    EXPECT_EQ(take_text(loadCmp(&good.record, &missing)), source);
    EXPECT_TRUE(fake_excel().cells.empty());
    expect_all_released();
}

TEST(CommandLabels, FindNextLabelSkipsEmptyTextsAndOtherTypes) {
    char16_t empty[] = {0, 0};
    char16_t name[] = {1, u'h', 0};
    XLOPER12 cells[6]{};
    cells[0].xltype = xltypeStr;
    cells[0].val.str = empty;
    cells[1].xltype = xltypeNum;
    cells[2].xltype = xltypeNil;
    cells[3].xltype = xltypeStr | xlbitDLLFree;  // not exactly a text
    cells[3].val.str = name;
    cells[4].xltype = xltypeErr;
    cells[5].xltype = xltypeStr;
    cells[5].val.str = name;
    XLOPER12 multi{};
    multi.xltype = xltypeMulti;
    multi.val.array = {cells, 3, 2};
    const auto first = medium::find_next_label(multi, 0);
    EXPECT_EQ(first.row, 2);
    EXPECT_EQ(first.column, 1);
    EXPECT_EQ(medium::find_next_label(multi, 3).row, -1);
}

}  // namespace
