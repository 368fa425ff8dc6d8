// loadCmp and saveCmp: a custom medium between a .cmp file and five table blocks of
// the sheet.
#include "addin/medium_commands.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "addin/errors.h"
#include "addin/xl_values.h"
#include "addin/sheet_writer.h"
#include "medium/cmp_file.h"

namespace medium {
namespace {

// Two grid values are the same point when they differ by less than 100 machine
// epsilons (absolute: pressures and temperatures are of order 1 to 1000).
constexpr double grid_tolerance = 2.220446049250313e-14;

// The array is row-major: in a range 4 columns wide, row 2, column 1 is element 2 * 4 + 1 = 9.
// Both positions are 0-based and go unchecked here, so callers must stay inside the range. The
// factors are widened before the multiplication, since a whole sheet has more cells than an int
// can count.
const XLOPER12& cell_at(const XLOPER12& multi, int row, int column) {
    return multi.val.array.lparray[static_cast<std::size_t>(row) * static_cast<std::size_t>(multi.val.array.columns) +
                                   static_cast<std::size_t>(column)];
}

// The label as a table name: white space removed at both ends, A-Z made lower case.
std::u16string normalised_label(const XLOPER12& cell) {
    std::u16string text = trim_white_space(xl_text(&cell));
    for (auto& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

// The comparison is exact, so the label must have been through normalised_label first. The result
// is also the table's slot in saveCmp's array of five, and -1 means that no name matched.
int table_index(const std::u16string& label) {
    for (std::size_t k = 0; k < medium_table_names.size(); ++k) {
        if (label == medium_table_names[k]) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// One table as found in the range: (rows x columns) numbers, the corner 0, the
// temperatures in the first row and the pressures in the first column.
struct TableBlock {
    // Stays 0 until read_block fills the block, which is how saveCmp notices a table that the
    // range lacks.
    int rows = 0;
    int columns = 0;
    std::vector<double> cells;
    double at(int i, int j) const {
        return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j)];
    }
};

// Measures the block from its label at (r, c), then copies it. The size comes from the headings
// alone: three numbers below the label and two to its right give 4 rows and 3 columns, whatever
// the body holds. The result has at least one row and one column, even for a label standing alone.
TableBlock read_block(const XLOPER12& multi, int r, int c) {
    const int rows = multi.val.array.rows;
    const int columns = multi.val.array.columns;
    int pressures = 0;
    // The first cell that is not a floating-point number, such as a blank or a text, ends the
    // headings. The range's edge is tested first, so cell_at is not asked for a row beyond it.
    while (r + 1 + pressures < rows && cell_at(multi, r + 1 + pressures, c).xltype == xltypeNum) {
        ++pressures;
    }
    int temperatures = 0;
    while (c + 1 + temperatures < columns && cell_at(multi, r, c + 1 + temperatures).xltype == xltypeNum) {
        ++temperatures;
    }
    TableBlock block;
    block.rows = pressures + 1;
    block.columns = temperatures + 1;
    block.cells.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns), 0.0);
    for (int i = 0; i < block.rows; ++i) {
        for (int j = 0; j < block.columns; ++j) {
            if (i == 0 && j == 0) {
                continue;
            }
            const XLOPER12& cell = cell_at(multi, r + i, c + j);
            // The headings were counted as numbers already, so this can fail only in the body. A
            // blank, text or error value there rejects the whole range instead of being read as 0.
            check(cell.xltype == xltypeNum || cell.xltype == xltypeInt, message::invalid_table_value);
            block.cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(block.columns) +
                        static_cast<std::size_t>(j)] = cell.xltype == xltypeNum ? cell.val.num : cell.val.w;
        }
    }
    return block;
}

// Row of table k's name; the row above it is cleared.
int table_row(const MediumTables& medium, int k, int r0) {
    // A table takes one heading row and a row per pressure, and the cleared row before the next
    // table makes the step size + 2. With 3 pressures and r0 = 7 the names stand in rows 7, 12,
    // 17, 22 and 27.
    return (static_cast<int>(medium.pressures.size()) + 2) * k + r0;
}

// Works in two passes over the same layout: the first lists the areas for the placement check, the
// second writes them. A change to what one pass covers must be made in the other too, or cells
// would be written that were not checked.
void lay_tables(const XLOPER12& caller, const addin::BlockTarget& target, const MediumTables& medium) {
    const int r0 = target.top_left.row;
    const int c0 = target.top_left.column;
    const int nP = static_cast<int>(medium.pressures.size());
    const int nT = static_cast<int>(medium.temperatures.size());
    // Every cell written, as areas: each table's block and the cleared row above it
    // (above the first row of the sheet there is nothing to clear).
    std::vector<addin::CellArea> areas;
    for (int k = 0; k < 5; ++k) {
        const int R = table_row(medium, k, r0);
        // Without temperatures the area would end one column before it starts, and
        // check_block_placement refuses such an area.
        if (R - 1 >= 1 && nT > 0) {
            areas.push_back({R - 1, c0, R - 1, c0 + nT - 1});
        }
        areas.push_back({R, c0, R + nP, c0 + nT});
    }
    // Comes before the sheet is opened and written, so a block that leaves the sheet or covers the
    // calling cell changes nothing.
    addin::check_block_placement(caller, target, areas, {});
    addin::CallerSheet sheet;
    addin::open_target_sheet(target, sheet);
    // Each table in one write, so that a refused one leaves no part of it behind; the
    // row above it, as wide as its temperatures, in another.
    const addin::CellValue empty(u"");
    for (int k = 0; k < 5; ++k) {
        const int R = table_row(medium, k, r0);
        if (R - 1 >= 1 && nT > 0) {
            addin::CellBlock cleared(1, nT);
            for (int j = 0; j < nT; ++j) {
                cleared.set(0, j, empty);
            }
            addin::put_block(sheet, R - 1, c0, cleared);
        }
        addin::CellBlock table(nP + 1, nT + 1);
        table.set(0, 0, addin::CellValue(medium.table_names[static_cast<std::size_t>(k)]));
        for (int j = 0; j < nT; ++j) {
            table.set(0, 1 + j, addin::CellValue(medium.temperatures[static_cast<std::size_t>(j)]));
        }
        for (int i = 0; i < nP; ++i) {
            table.set(1 + i, 0, addin::CellValue(medium.pressures[static_cast<std::size_t>(i)]));
            for (int j = 0; j < nT; ++j) {
                // Values run by table, then pressure, then temperature, the order in which saveCmp
                // appends them. With 2 pressures and 3 temperatures, k = 1, i = 1, j = 2 gives (1
                // * 2 + 1) * 3 + 2 = 11, the last value of the second table.
                const std::size_t at = (static_cast<std::size_t>(k) * nP + i) * nT + j;
                table.set(1 + i, 1 + j, addin::CellValue(medium.values[at]));
            }
        }
        addin::put_block(sheet, R, c0, table);
    }
}

}  // namespace

LabelPosition find_next_label(const XLOPER12& multi, int start_row) {
    for (int r = start_row < 0 ? 0 : start_row; r < multi.val.array.rows; ++r) {
        for (int c = 0; c < multi.val.array.columns; ++c) {
            const XLOPER12& cell = cell_at(multi, r, c);
            // An XLOPER12 string carries its length in the first character, so 0 there means an
            // empty text. A text of spaces still counts as a label, and saveCmp then rejects it as
            // a name.
            if (cell.xltype == xltypeStr && cell.val.str != nullptr && cell.val.str[0] != 0) {
                return {r, c};
            }
        }
    }
    return {};
}

}  // namespace medium

XLL_EXPORT XLOPER12* XLL_CALL loadCmp(XLOPER12* fileName, XLOPER12* topLeftCell) {
    using namespace medium;
    return worksheet_guard([&]() -> XLOPER12* {
        std::u16string name = xl_text(fileName);
        MediumTables medium;
        // The file is read completely before Excel is asked for a place, so a failed load leaves
        // the sheet as it was.
        check(read_cmp(name, medium), message::cmp_load_error);

        ExcelOwned caller;
        Excel12(xlfCaller, &caller.value, 0);
        // The target may point into `caller`, which therefore has to live until lay_tables
        // returns. Two rows below the calling cell is the nearest default that works: the row
        // above the first table gets cleared, and at one row below that would be the calling cell
        // itself.
        const addin::BlockTarget target = addin::block_target(caller.value, topLeftCell, 2);
        lay_tables(caller.value, target, medium);
        return make_text_result(std::move(name));
    });
}

// Collects the blocks in whatever order they stand in the range, then requires all five on one
// common grid, and only then writes the file. A range that fails a check therefore never reaches
// write_cmp.
XLL_EXPORT XLOPER12* XLL_CALL saveCmp(XLOPER12* fileName, XLOPER12* range) {
    using namespace medium;
    return worksheet_guard([&]() -> XLOPER12* {
        std::u16string name = xl_text(fileName);
        ExcelOwned multi;
        check(coerce_to_multi(range, multi.value), message::invalid_top_left_cell);
        // 64-bit, because the product below can reach 1048576 * 16384 = 2^34 for a whole sheet.
        const std::int64_t rows = multi.value.val.array.rows;
        const std::int64_t columns = multi.value.val.array.columns;
        check(rows > 0 && columns > 0 && rows * columns > 1 && multi.value.val.array.lparray != nullptr,
              message::invalid_input_range);

        MediumTables medium;
        reset_medium(medium);
        std::array<TableBlock, 5> tables;
        for (int u = 0; u < rows;) {
            const LabelPosition label = find_next_label(multi.value, u);
            if (label.row < 0) {
                break;
            }
            const int k = table_index(normalised_label(cell_at(multi.value, label.row, label.column)));
            // Any text met outside the blocks already read is taken for a table name, so a note
            // between two tables fails here.
            check(k >= 0, message::invalid_table_name);
            // A name that occurs twice keeps the later block.
            tables[static_cast<std::size_t>(k)] = read_block(multi.value, label.row, label.column);
            // Continues below the block just read. A block has at least one row, so the loop
            // always advances. Tables must stand one below another: a second label beside a block,
            // within its rows, is passed over.
            u = label.row + tables[static_cast<std::size_t>(k)].rows;
        }

        for (const TableBlock& table : tables) {
            // Catches both a table that was not found (0 rows) and a label with no pressures under
            // it (1 row).
            check(table.rows > 1, message::invalid_table_format);
            check(table.columns > 1, message::invalid_table_format);
        }

        // The first table's headings become the medium's grid; the others are only compared with
        // it, and their own headings are not stored.
        const TableBlock& grid = tables[0];
        for (int i = 1; i < grid.rows; ++i) {
            medium.pressures.push_back(grid.at(i, 0));
        }
        for (int j = 1; j < grid.columns; ++j) {
            medium.temperatures.push_back(grid.at(0, j));
        }
        const std::size_t nP = medium.pressures.size();
        const std::size_t nT = medium.temperatures.size();
        medium.values.reserve(5 * nP * nT);
        for (const TableBlock& table : tables) {
            // The count is compared before the values, which keeps at() inside a table with fewer
            // pressures than the grid. The temperatures below follow the same order.
            check(static_cast<std::size_t>(table.rows - 1) == nP, message::invalid_table_pressure);
            for (std::size_t i = 0; i < nP; ++i) {
                // From 128 up, neighbouring doubles lie more than the tolerance apart, so two
                // headings in that range pass only when they are equal.
                check(std::fabs(table.at(static_cast<int>(i) + 1, 0) - medium.pressures[i]) < grid_tolerance,
                      message::invalid_table_pressure);
            }
            check(static_cast<std::size_t>(table.columns - 1) == nT, message::invalid_table_temperature);
            for (std::size_t j = 0; j < nT; ++j) {
                check(std::fabs(table.at(0, static_cast<int>(j) + 1) - medium.temperatures[j]) < grid_tolerance,
                      message::invalid_table_temperature);
            }
            // Starts at 1 to leave out the headings. The values land in the order of the table
            // names, not in the order of the blocks in the range.
            for (std::size_t i = 1; i <= nP; ++i) {
                for (std::size_t j = 1; j <= nT; ++j) {
                    medium.values.push_back(table.at(static_cast<int>(i), static_cast<int>(j)));
                }
            }
        }

        check(write_cmp(name, medium), message::cmp_save_error);
        return make_text_result(std::move(name));
    });
}
