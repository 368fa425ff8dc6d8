// Recalculation on several threads, against the fake add-in: fake_add_safe and
// fake_sum_safe are registered thread-safe, fake_add is not.
#include <gtest/gtest.h>

#include <string>

#include "xloper/xloper12.h"
#include "host/host.h"
#include "host/recalculation.h"

namespace {

class Recalculation : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_addin(host, FAKE_ADDIN, error)) << error;
        auto_open(host);
    }

    // Created before the add-in is loaded, as in Excel.
    CalculationThreads one{1};
    CalculationThreads four{4};
    Host host;
    Sheet sheet;
};

TEST_F(Recalculation, ThreadSafeFunctionMeetingAnUncalculatedCellIsCalledAgain) {
    // A1 comes first in reading order, before the formulas of its range.
    set_cells(sheet, cell("A1"), {{"=fake_sum_safe(B1:B3)", "1"},
                                  {"", "=fake_add_safe(B1;1)"},
                                  {"", "=fake_add(B2;1)"}});
    recalculate(host, sheet, one);
    EXPECT_EQ(cell_value(sheet, cell("A1")), number_value(6));
    EXPECT_EQ(host.uncalculated_answers, 1);
    EXPECT_TRUE(records_balanced(host.stats));

    recalculate(host, sheet, four);
    EXPECT_EQ(cell_value(sheet, cell("A1")), number_value(6));
    EXPECT_TRUE(records_balanced(host.stats));
}

TEST_F(Recalculation, CyclesGiveTheSameErrorsOnEveryThreadCount) {
    set_cells(sheet, cell("A1"), {{"=fake_add_safe(B1;1)", "=fake_add_safe(A1;1)", "=A1+1"},
                                  {"=fake_sum_safe(A2:A3)", "=fake_add(C2;1)", "=fake_sum_safe(B2)"}});
    for (CalculationThreads* threads : {&one, &four}) {
        recalculate(host, sheet, *threads);
        for (const char* name : {"A1", "B1", "C1", "A2", "B2", "C2"}) {
            EXPECT_EQ(cell_value(sheet, cell(name)), error_value(xlerrRef)) << name << " on " << threads->count();
        }
        EXPECT_EQ(find_cell(sheet, cell("B1"))->message, "circular reference through A1");
        EXPECT_EQ(find_cell(sheet, cell("A2"))->message, "circular reference through A2");
        EXPECT_EQ(find_cell(sheet, cell("C2"))->message, "circular reference through B2");
    }
    EXPECT_TRUE(records_balanced(host.stats));
}

TEST_F(Recalculation, FollowsDependenciesAgainstTheReadingOrder) {
    // A chain from the bottom up, every fifth link on the main thread: far deeper than
    // calculating precedents on the way would allow.
    constexpr int rows = 5000;
    set_cell(sheet, {rows, 1}, "1");
    for (int row = rows - 1; row >= 1; --row) {
        const char* function = row % 5 == 0 ? "fake_add" : "fake_add_safe";
        set_cell(sheet, {row, 1}, std::string("=") + function + "(A" + std::to_string(row + 1) + ";1)");
    }
    recalculate(host, sheet, four);
    EXPECT_EQ(cell_value(sheet, cell("A1")), number_value(rows));
    EXPECT_TRUE(find_cell(sheet, cell("A1"))->message.empty());
}

TEST_F(Recalculation, RecordCountsStayExactAcrossThreads) {
    constexpr int rows = 2000;
    set_cells(sheet, cell("A1"), {{"1", "2"}, {"=A1*10", "=B1*10"}});
    for (int row = 3; row < 3 + rows; ++row) {
        set_cell(sheet, {row, 1}, "=fake_sum_safe(A1:B2)");
    }
    // Each calculation thread keeps its own counts unless the callback's controls ask
    // for copies of the calls; both ways the host's counts come out the same.
    for (const bool keep_calls : {false, true}) {
        host.controls.keep_calls = keep_calls;
        const RecordStats before = host.stats;
        const long coerced_before = host.controls.counts[xlCoerce];
        const long uncalculated_before = host.uncalculated_answers;
        const long freed_before = host.controls.counts[xlFree];
        recalculate(host, sheet, four);
        for (int row = 3; row < 3 + rows; ++row) {
            ASSERT_EQ(cell_value(sheet, {row, 1}), number_value(33)) << row;
        }
        // One coerced range and one result for each call.
        EXPECT_EQ(host.stats.host_records_filled - before.host_records_filled, rows);
        EXPECT_EQ(host.stats.host_records_freed - before.host_records_freed, rows);
        EXPECT_EQ(host.stats.dll_records_returned - before.dll_records_returned, rows);
        // and a call answered xlretUncalced for each formula that came too early.
        const long too_early = host.uncalculated_answers - uncalculated_before;
        EXPECT_EQ(host.controls.counts[xlCoerce] - coerced_before, rows + too_early);
        if (keep_calls) {
            EXPECT_EQ(calls_of(host.controls, xlCoerce).size(), static_cast<std::size_t>(rows + too_early));
        }
        EXPECT_EQ(host.controls.counts[xlFree] - freed_before, rows);
        EXPECT_EQ(host.stats.foreign_frees, 0);
        EXPECT_TRUE(records_balanced(host.stats)) << "keep_calls " << keep_calls;
    }
}

}  // namespace
