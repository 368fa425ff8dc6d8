// The worksheet commands and cell writers in the add-in as the host loads it, writing
// into the host's sheet through its automation side.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/automation.h"
#include "host/evaluate.h"
#include "host/recalculation.h"
#include "medium_fixtures.h"

namespace {

using medium_test::file_bytes;
using medium_test::ScratchFolder;

std::string utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c);  // the scratch paths are ASCII
    }
    return out;
}

struct HostSheet : testing::Test {
    Host host;
    Sheet sheet;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_addin(host, KALVORA_ADDIN, error)) << error;
        auto_open(host);
    }
    void calculate() {
        start_automation(sheet);
        recalculate(host, sheet);
        stop_automation();
    }
    Value at(int row, int column) { return cell_value(sheet, {row, column}); }
    void TearDown() override {
        unload_addin(host);
        EXPECT_TRUE(records_balanced(host.stats));
    }
};

TEST_F(HostSheet, LoadCmpLaysTheTablesAndSaveCmpWritesTheSameFile) {
    ScratchFolder folder("host");
    const auto source = folder.file(u"boiler.cmp");
    const auto medium = medium_test::sample_medium(2, 3);
    ASSERT_TRUE(medium::write_cmp(source, medium));
    std::filesystem::create_directories(folder.path / "out");
    const auto target = folder.file(u"out/boiler.cmp");

    set_cell(sheet, {2, 2}, "=loadCmp(\"" + utf8(source) + "\")");
    // Calculated after row 2, so it sees what loadCmp wrote.
    set_cell(sheet, {30, 1}, "=saveCmp(\"" + utf8(target) + "\";B3:F25)");
    calculate();

    EXPECT_EQ(at(2, 2), text_value(source));
    EXPECT_EQ(at(3, 2), text_value(u""));
    EXPECT_EQ(at(4, 2), text_value(u"h_pt"));
    EXPECT_EQ(at(4, 3), number_value(medium.temperatures[0]));
    EXPECT_EQ(at(5, 2), number_value(medium.pressures[0]));
    EXPECT_EQ(at(5, 3), number_value(medium.values[0]));
    EXPECT_EQ(at(20, 2), text_value(u"rho_pt"));
    EXPECT_EQ(at(22, 5), number_value(medium.values.back()));
    EXPECT_TRUE(find_cell(sheet, {4, 2})->written);

    EXPECT_EQ(at(30, 1), text_value(target));
    EXPECT_EQ(file_bytes(folder.path / "out" / "boiler.cmp"), file_bytes(folder.path / "boiler.cmp"));
}

TEST_F(HostSheet, CompositionsAreWrittenAsTwoColumns) {
    set_cell(sheet, {1, 1}, "N2");
    set_cell(sheet, {1, 2}, "79");
    set_cell(sheet, {2, 1}, "O2");
    set_cell(sheet, {2, 2}, "21");
    set_cell(sheet, {5, 2}, "=X_Y()");
    set_cell(sheet, {5, 5}, "=Y_X(\"FlueGas\";H1)");
    set_cell(sheet, {12, 1}, "=X_Y(A1:B2)");
    calculate();

    EXPECT_EQ(at(5, 2), text_value(u"X_Y"));
    const struct {
        int row, column;
        const char16_t* name;
        double percent, tolerance;
    } expected[] = {
        {6, 2, u"Ar", 1.2653, 1e-12},      {7, 2, u"CO2", 0.0505, 1e-12},
        {8, 2, u"N2", 75.5425, 1e-12},     {9, 2, u"O2", 23.1417, 1e-12},
        {1, 8, u"CO2", 13.00003, 5e-6},    {2, 8, u"H2O", 10.99996, 5e-6},
        {3, 8, u"O2", 3.99997, 5e-6},      {4, 8, u"N2", 72.00004, 5e-6},
        {13, 1, u"N2", 76.708249, 5e-7},   {14, 1, u"O2", 23.291751, 5e-7},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(at(e.row, e.column), text_value(e.name)) << e.row << "," << e.column;
        EXPECT_NEAR(at(e.row, e.column + 1).number, e.percent, e.tolerance) << e.row << "," << e.column;
    }
    EXPECT_EQ(at(10, 2).kind, ValueKind::empty);
}

TEST_F(HostSheet, WithoutARunningApplicationNothingIsWritten) {
    ScratchFolder folder("host-none");
    const auto source = folder.file(u"m.cmp");
    ASSERT_TRUE(medium::write_cmp(source, medium_test::sample_medium(1, 1)));
    set_cell(sheet, {2, 2}, "=loadCmp(\"" + utf8(source) + "\")");
    set_cell(sheet, {8, 2}, "=X_Y()");
    recalculate(host, sheet);
    EXPECT_EQ(at(2, 2), text_value(source));
    EXPECT_EQ(at(8, 2), text_value(u"X_Y"));
    EXPECT_EQ(sheet.cells.size(), 2u);
}

TEST_F(HostSheet, FormulasAfterACellWriterReadWhatItWrote) {
    // X_Y writes the mass composition at B5; the thread-safe formulas after it read it
    // as a recalculation in reading order would, however many threads there are.
    CalculationThreads one(1);
    CalculationThreads four(4);
    set_cells(sheet, cell("A1"), {{"N2", "79", "=X_Y(A1:B2;B5)"}, {"O2", "21"}});
    set_cell(sheet, cell("A10"), "=M_X(B5:C6)");
    set_cell(sheet, cell("B10"), "=M_X(B5:C6)*2");
    for (CalculationThreads* threads : {&one, &four}) {
        start_automation(sheet);
        recalculate(host, sheet, *threads);
        stop_automation();
        EXPECT_NEAR(at(10, 1).number, 28.850334, 1e-6);
        EXPECT_EQ(at(10, 2).number, 2 * at(10, 1).number);
    }
}

TEST_F(HostSheet, FailuresShowTheirText) {
    set_cell(sheet, {1, 1}, "=loadCmp(\"/no/such/file.cmp\")");
    set_cell(sheet, {2, 1}, "=saveCmp(\"x.cmp\";C5)");
    set_cell(sheet, {3, 1}, "=X_Y(\"Steam\")");
    // A block that would run past the last row of the sheet.
    set_cell(sheet, {1048575, 1}, "=Y_X()");
    calculate();
    EXPECT_EQ(at(1, 1), text_value(u"#Error while loading .cmp file!"));
    EXPECT_EQ(at(2, 1), text_value(u"#Invalid input data range!"));
    EXPECT_EQ(at(3, 1), text_value(u"#Invalid gas name!"));
    EXPECT_EQ(at(1048575, 1), text_value(u"#Excel automation error!"));
}

}  // namespace
