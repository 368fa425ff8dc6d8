// The worksheet commands in the add-in as the host loads it, calculated with the rest
// of a sheet: later formulas see what earlier ones wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_fixture.h"
#include "medium_fixtures.h"

namespace {

using medium_test::file_bytes;
using medium_test::ScratchFolder;

using medium_test::ascii;

struct HostSheet : medium_test::HostTest {
    Sheet sheet;
    void calculate() {
        start_automation(sheet);
        recalculate(host, sheet);
        stop_automation();
    }
    Value at(int row, int column) { return cell_value(sheet, {row, column}); }
};

TEST_F(HostSheet, LoadCmpLaysTheTablesAndSaveCmpWritesTheSameFile) {
    ScratchFolder folder("host");
    const auto source = folder.file(u"boiler.cmp");
    const auto medium = medium_test::sample_medium(2, 3);
    ASSERT_TRUE(medium::write_cmp(source, medium));
    std::filesystem::create_directories(folder.path / "out");
    const auto target = folder.file(u"out/boiler.cmp");

    set_cell(sheet, {2, 2}, "=loadCmp(\"" + ascii(source) + "\")");
    // Calculated after row 2, so it sees what loadCmp wrote.
    set_cell(sheet, {30, 1}, "=saveCmp(\"" + ascii(target) + "\";B3:F25)");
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
