/*
 * Converts gas compositions between volume and mass percent, and moves a set of five medium tables
 * between a file and the sheet. The functions that fill cells first collect every entry in memory,
 * have the target areas checked, queue one callback and return their text at once, so the cells
 * change after the function has returned. Saving goes the other way: it finds the tables in a
 * range, checks them against each other and writes the file without touching a cell. A refusal or
 * a UNO exception inside any of these functions becomes a catalogue text as the result.
 */
#include "calc/sheet_writers.h"

#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XFormulaQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>

#include <array>
#include <cmath>
#include <vector>

#include "gas/composition.h"
#include "medium/cmp_file.h"
#include "resources/message_ids.h"

namespace calc {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Grid = Sequence<Sequence<Any>>;

// A refusal with the catalogue's text, raised before anything is written.
struct Refused {
    int id;
};

Any text_result(const std::u16string& text) {
    return Any(OUString(reinterpret_cast<const sal_Unicode*>(text.data()), static_cast<sal_Int32>(text.size())));
}

std::u16string to_u16(const OUString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getStr()), static_cast<std::size_t>(text.getLength()));
}

// Rows and columns, 0-based, inclusive.
struct Area {
    sal_Int32 first_row, first_column, last_row, last_column;
};

css::table::CellRangeAddress address_of(const Range& range) {
    Reference<css::sheet::XCellRangeAddressable> addressable(range, UNO_QUERY);
    // Reached also for a null range, since querying an empty reference gives an empty one.
    if (!addressable.is()) throw Refused{message::invalid_top_left_cell};
    return addressable->getRangeAddress();
}

// Whether a formula calls one of `names` (upper case, with the opening parenthesis).
bool calls(const OUString& formula, std::initializer_list<const char*> names) {
    // This is a substring search without regard to ASCII case, so a nested call such as
    // "=LEN(x_y(A1;B1))" is found, and so is a qualified name that ends in X_Y(. The parenthesis
    // keeps a mere mention of the name from matching.
    const OUString upper = formula.toAsciiUpperCase();
    for (const char* name : names) {
        if (upper.indexOfAsciiL(name, static_cast<sal_Int32>(std::char_traits<char>::length(name))) >= 0) return true;
    }
    return false;
}

// Functions whose formulas must not be overwritten. A function that fills cells has to be listed
// here, or a block could erase its formula; saveCmp fills none and is left out.
constexpr std::initializer_list<const char*> block_writers = {"X_Y(", "Y_X(", "LOADCMP("};
// The subset that takes a composition from the sheet; LOADCMP takes a file name instead. Names
// must be in upper case because the formula is converted before the search.
constexpr std::initializer_list<const char*> composition_writers = {"X_Y(", "Y_X("};

// Whether a formula among `cells` calls one of `names`.
bool any_calls(const Reference<css::sheet::XSheetCellRanges>& cells, std::initializer_list<const char*> names) {
    const Reference<css::container::XEnumeration> each = cells->getCells()->createEnumeration();
    while (each->hasMoreElements()) {
        Reference<css::table::XCell> cell(each->nextElement(), UNO_QUERY);
        if (cell.is() && cell->getType() == css::table::CellContentType_FORMULA && calls(cell->getFormula(), names))
            return true;
    }
    return false;
}

// One cell to write: a number, or a text when `is_text`.
struct Entry {
    Entry(sal_Int32 r, sal_Int32 c, double x) : row(r), column(c), number(x) {}
    // The type of the third argument selects the constructor and so the kind of entry. An empty
    // text is a request to clear the cell.
    Entry(sal_Int32 r, sal_Int32 c, std::u16string t) : row(r), column(c), is_text(true), text(std::move(t)) {}
    sal_Int32 row, column;
    bool is_text = false;
    double number = 0;
    std::u16string text;
};

// Runs on the office's main loop once the recalculation that asked for it is over.
class BlockWriter : public cppu::WeakImplHelper1<css::awt::XCallback> {
public:
    // Holds the sheet and the entries until the main loop calls back, because the function that
    // queued them has returned by then. The object is reference counted and goes away when the
    // last reference to it is released.
    BlockWriter(Reference<css::sheet::XSpreadsheet> sheet, std::vector<Entry> entries)
        : m_sheet(std::move(sheet)), m_entries(std::move(entries)) {}

    void SAL_CALL notify(const Any&) override {
        try {
            for (const Entry& e : m_entries) {
                // The API takes the column first and the row second, the reverse of the order in
                // Entry and Area.
                const Reference<css::table::XCell> cell = m_sheet->getCellByPosition(e.column, e.row);
                if (!e.is_text) {
                    cell->setValue(e.number);
                } else {
                    cell->setFormula(OUString());  // empties it, as a text of its own would not
                    if (!e.text.empty()) {
                        // Setting the string stores it as text, whereas setting a formula would
                        // let Calc interpret a content that looks like a number or a formula.
                        Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)
                            ->setString(OUString(reinterpret_cast<const sal_Unicode*>(e.text.data()),
                                                 static_cast<sal_Int32>(e.text.size())));
                    }
                }
            }
        } catch (const css::uno::Exception&) {
            // the document was closed, or the sheet removed, before the main loop came round
        }
    }

private:
    Reference<css::sheet::XSpreadsheet> m_sheet;
    std::vector<Entry> m_entries;
};

// Whether a formula of X_Y or Y_X reads a cell of the block at `area` other than its
// top-left cell (which the writer's own formula names as its target).
bool composition_read_in(const Reference<css::sheet::XSpreadsheet>& sheet, const Area& area) {
    // The block without its corner is cut into two rectangles: the rest of the first row, and all
    // full rows below. For rows 4 to 6 and columns 2 to 3 these are row 4, column 3, and rows 5 to
    // 6, columns 2 to 3.
    const Area parts[] = {{area.first_row, area.first_column + 1, area.first_row, area.last_column},
                          {area.first_row + 1, area.first_column, area.last_row, area.last_column}};
    for (const Area& part : parts) {
        // A block of one row has no rows below and a block of one column has no rest of the first
        // row; such an empty part would be an invalid range for the sheet.
        if (part.first_row > part.last_row || part.first_column > part.last_column) continue;
        Reference<css::sheet::XFormulaQuery> readers(
            sheet->getCellRangeByPosition(part.first_column, part.first_row, part.last_column, part.last_row),
            UNO_QUERY_THROW);
        // With false the query returns the direct dependents, not formulas that reach the block
        // through other cells.
        if (any_calls(readers->queryDependents(false), composition_writers)) return true;
    }
    return false;
}

// Refuses areas outside the sheet or over a formula that calls a writer, and with
// `composition_read` set also areas that a formula of X_Y or Y_X reads; then hands the
// entries to the main loop. Calc names no calling cell, so these stand for Excel's
// "the formula itself" and "the composition it reads".
void write_later(const Context& context, const Range& target, const std::vector<Area>& areas, bool composition_read,
                 std::vector<Entry> entries) {
    Reference<css::sheet::XSheetCellRange> sheet_range(target, UNO_QUERY);
    if (!sheet_range.is()) throw Refused{message::automation_error};
    const Reference<css::sheet::XSpreadsheet> sheet = sheet_range->getSpreadsheet();
    // Every area is checked before the callback is queued, so a refusal of the last area leaves
    // the cells of the first ones unchanged too.
    for (const Area& area : areas) {
        if (area.first_row < 0 || area.first_column < 0 || area.first_row > area.last_row ||
            area.first_column > area.last_column)
            throw Refused{message::automation_error};
        Reference<css::table::XCellRange> block;
        try {
            // The sheet itself knows its size: an area past its last row or column raises the
            // exception, which is turned into the same refusal as a negative position.
            block = sheet->getCellRangeByPosition(area.first_column, area.first_row, area.last_column, area.last_row);
        } catch (const css::lang::IndexOutOfBoundsException&) {
            throw Refused{message::automation_error};
        }
        Reference<css::sheet::XCellRangesQuery> query(block, UNO_QUERY_THROW);
        // If the calling formula stands inside the block, it is found here as a formula that calls
        // a writer, without the code knowing which cell is calling.
        if (any_calls(query->queryContentCells(css::sheet::CellFlags::FORMULA), block_writers))
            throw Refused{message::automation_error};
        if (composition_read && composition_read_in(sheet, area)) throw Refused{message::automation_error};
    }
    // The entries move into the writer, and the empty Any is the data that notify ignores. Writing
    // directly here would change cells during the recalculation that is calling this function.
    css::awt::AsyncCallback::create(context)->addCallback(new BlockWriter(sheet, std::move(entries)), Any());
}

enum class Conversion { volume_to_mass, mass_to_volume };

// Reads the composition in the basis it is given in, converts it and queues a block of two
// columns, name and percent, with one row for each component. `result` is the text returned on
// success; it says that the block was queued, not that it has been written.
Any convert_composition(const Context& context, Language language, const Any& composition, const Range& top_left,
                        Conversion conversion, const char16_t* result) {
    try {
        if (!top_left.is()) throw Refused{message::invalid_top_left_cell};
        const Basis basis = conversion == Conversion::volume_to_mass ? Basis::volume : Basis::mass;
        const gas::CompositionResult read = read_composition(composition, basis);
        if (!read.ok()) throw Refused{read.message_id};
        const gas::GasMixture& mixture = read.mixture;
        // The mixture's fractions are used as mass fractions in both directions, whatever basis
        // was read, so volume to mass needs no further step here and the other direction converts
        // them.
        const gas::Fractions fractions = conversion == Conversion::volume_to_mass
                                             ? mixture.fraction
                                             : gas::mass_to_volume(mixture, mixture.fraction);
        const css::table::CellRangeAddress at = address_of(top_left);
        std::vector<Entry> entries;
        for (int i = 0; i < mixture.count; ++i) {
            // Position i in the mixture is not the position in the component table;
            // component_index leads from one to the other. The fractions are indexed by i itself.
            const auto index = static_cast<std::size_t>(mixture.component_index[static_cast<std::size_t>(i)]);
            entries.push_back({at.StartRow + i, at.StartColumn, std::u16string(gas::gas_components[index].name)});
            // Fractions become percent, so 0.25 is written as 25.
            entries.push_back({at.StartRow + i, at.StartColumn + 1, fractions[static_cast<std::size_t>(i)] * 100});
        }
        // With no components the last row would lie above the first, which write_later refuses;
        // here nothing is written and the call still succeeds.
        if (mixture.count > 0) {
            write_later(context, top_left,
                        {{at.StartRow, at.StartColumn, at.StartRow + mixture.count - 1, at.StartColumn + 1}}, true,
                        std::move(entries));
        }
        return text_result(result);
    } catch (const Refused& refused) {
        return text_result(catalogue_text(refused.id, language));
    } catch (const css::uno::Exception&) {
        return text_result(catalogue_text(message::automation_error, language));
    }
}

// A file name: a path, or a file URL.
std::u16string file_path(const Any& name) {
    OUString text;
    if (!(name >>= text)) {
        Grid one;
        // A reference to one cell comes as a 1 by 1 range. Any other value leaves the text empty,
        // and it is left to the file functions to fail on it.
        if ((name >>= one) && one.getLength() == 1 && one[0].getLength() == 1) one[0][0] >>= text;
    }
    if (text.startsWithIgnoreAsciiCase("file:")) {
        OUString path;
        // If the URL cannot be converted, the text stays as it was given.
        if (osl::FileBase::getSystemPathFromFileURL(text, path) == osl::FileBase::E_None) text = path;
    }
    return to_u16(text);
}

// Two grid values are the same point when they differ by less than 100 machine
// epsilons (absolute: pressures and temperatures are of order 1 to 1000).
constexpr double grid_tolerance = 2.220446049250313e-14;

// Tests the exact type, so digits stored as text do not count as a pressure or temperature and end
// the run in read_block.
bool is_number(const Any& cell) { return cell.getValueTypeClass() == css::uno::TypeClass_DOUBLE; }

// A text cell of the range, empty texts (empty cells) not counted.
bool is_label(const Any& cell) {
    OUString text;
    return (cell >>= text) && !text.isEmpty();
}

// The position of a label in medium_table_names, or -1 if it is not there. The label is trimmed
// and its ASCII letters lowered, so the names in that list have to be in lower case to match.
int table_index(const Any& cell) {
    OUString text;
    cell >>= text;
    const std::u16string label = to_u16(text.trim().toAsciiLowerCase());
    for (std::size_t k = 0; k < medium::medium_table_names.size(); ++k) {
        if (label == medium::medium_table_names[k]) return static_cast<int>(k);
    }
    return -1;
}

// One table as found in the range: the corner 0, the temperatures in the first row and
// the pressures in the first column.
struct TableBlock {
    int rows = 0;
    int columns = 0;
    std::vector<double> cells;
    // Cells lie row by row: with 4 columns, at(1, 2) is cells[6].
    double at(int i, int j) const { return cells[static_cast<std::size_t>(i * columns + j)]; }
};

// The label at row r, column c is the corner, and the size follows from the unbroken runs of
// numbers below it and to its right. Two pressures and three temperatures give a block of 3 rows
// and 4 columns. A label with no numbers beside it or below it still gives at least one row and
// one column, which saveCmp refuses later.
TableBlock read_block(const Grid& grid, int r, int c) {
    const int rows = grid.getLength();
    const int columns = grid[0].getLength();
    int pressures = 0;
    while (r + 1 + pressures < rows && is_number(grid[r + 1 + pressures][c])) ++pressures;
    int temperatures = 0;
    while (c + 1 + temperatures < columns && is_number(grid[r][c + 1 + temperatures])) ++temperatures;
    TableBlock block;
    block.rows = pressures + 1;
    block.columns = temperatures + 1;
    block.cells.assign(static_cast<std::size_t>(block.rows * block.columns), 0.0);
    for (int i = 0; i < block.rows; ++i) {
        for (int j = 0; j < block.columns; ++j) {
            if (i == 0 && j == 0) continue;
            double value = 0;
            // The runs fix the size, so a cell inside it that holds no number, such as an empty
            // one, is a gap in the table and refuses the whole range.
            if (!(grid[r + i][c + j] >>= value)) throw Refused{message::invalid_table_value};
            block.cells[static_cast<std::size_t>(i * block.columns + j)] = value;
        }
    }
    return block;
}

}  // namespace

Any X_Y(const Context& context, Language language, const Any& volumeComposition, const Range& topLeftCell) {
    return convert_composition(context, language, volumeComposition, topLeftCell, Conversion::volume_to_mass, u"X_Y");
}

Any Y_X(const Context& context, Language language, const Any& massComposition, const Range& topLeftCell) {
    return convert_composition(context, language, massComposition, topLeftCell, Conversion::mass_to_volume, u"Y_X");
}

// Reads the file before looking at the target, so a file that cannot be read is reported first.
// The tables are stacked downwards from the target cell, each with its name in the corner,
// temperatures across and pressures down.
Any loadCmp(const Context& context, Language language, const Any& fileName, const Range& topLeftCell) {
    try {
        const std::u16string name = file_path(fileName);
        medium::MediumTables medium;
        if (!medium::read_cmp(name, medium)) throw Refused{message::cmp_load_error};
        if (!topLeftCell.is()) throw Refused{message::invalid_top_left_cell};
        const css::table::CellRangeAddress at = address_of(topLeftCell);
        const int nP = static_cast<int>(medium.pressures.size());
        const int nT = static_cast<int>(medium.temperatures.size());
        const int r0 = at.StartRow;
        const int c0 = at.StartColumn;
        std::vector<Area> areas;
        std::vector<Entry> entries;
        for (int k = 0; k < 5; ++k) {
            // each table's block, and the row above it cleared (above the sheet there is nothing)
            const int R = (nP + 2) * k + r0;
            if (R - 1 >= 0 && nT > 0) {
                areas.push_back({R - 1, c0, R - 1, c0 + nT - 1});
                for (int j = 0; j < nT; ++j) entries.push_back({R - 1, c0 + j, std::u16string()});
            }
            // Every range of cells written needs its entry in `areas`, since write_later checks
            // the areas and does not look at the positions of the entries.
            areas.push_back({R, c0, R + nP, c0 + nT});
            entries.push_back({R, c0, medium.table_names[static_cast<std::size_t>(k)]});
            for (int j = 0; j < nT; ++j) entries.push_back({R, c0 + 1 + j, medium.temperatures[static_cast<std::size_t>(j)]});
            for (int i = 0; i < nP; ++i) {
                entries.push_back({R + 1 + i, c0, medium.pressures[static_cast<std::size_t>(i)]});
                for (int j = 0; j < nT; ++j) {
                    // Values run by table, then pressure, then temperature. With nP = 3 and nT =
                    // 4, table 1, pressure 2, temperature 3 is (1 * 3 + 2) * 4 + 3 = 23. saveCmp
                    // appends them in this same order.
                    const std::size_t index = (static_cast<std::size_t>(k) * nP + i) * nT + j;
                    entries.push_back({R + 1 + i, c0 + 1 + j, medium.values[index]});
                }
            }
        }
        write_later(context, topLeftCell, areas, false, std::move(entries));
        return text_result(name);
    } catch (const Refused& refused) {
        return text_result(catalogue_text(refused.id, language));
    } catch (const css::uno::Exception&) {
        return text_result(catalogue_text(message::automation_error, language));
    }
}

// Collects the five tables from the range in any vertical order and writes them as one medium. The
// file is written after all checks have passed, so a refusal by these checks does not touch it.
Any saveCmp(const Context&, Language language, const Any& fileName, const Any& range) {
    try {
        const std::u16string name = file_path(fileName);
        Grid grid;
        if (!(range >>= grid)) throw Refused{message::invalid_top_left_cell};
        const int rows = grid.getLength();
        const int columns = rows > 0 ? grid[0].getLength() : 0;
        if (rows <= 0 || columns <= 0 || rows * columns <= 1) throw Refused{message::invalid_input_range};

        medium::MediumTables medium;
        medium::reset_medium(medium);
        // A table that is not found keeps 0 rows and is refused by the size check after the
        // search.
        std::array<TableBlock, 5> tables;
        for (int u = 0; u < rows;) {
            int label_row = -1, label_column = -1;
            // Finds the next label row by row from u, taking the leftmost in its row. Any other
            // label beside it is not examined, so tables must stand below one another.
            for (int r = u; r < rows && label_row < 0; ++r) {
                for (int c = 0; c < columns; ++c) {
                    if (is_label(grid[r][c])) {
                        label_row = r, label_column = c;
                        break;
                    }
                }
            }
            if (label_row < 0) break;
            const int k = table_index(grid[label_row][label_column]);
            if (k < 0) throw Refused{message::invalid_table_name};
            tables[static_cast<std::size_t>(k)] = read_block(grid, label_row, label_column);
            // Continues below the block just read: a label at row 2 with three pressures takes 4
            // rows, so the search resumes at row 6. A block has at least one row, so the loop
            // moves on each time. If a name occurs twice, the later block replaces the earlier
            // one.
            u = label_row + tables[static_cast<std::size_t>(k)].rows;
        }
        for (const TableBlock& table : tables) {
            if (table.rows <= 1 || table.columns <= 1) throw Refused{message::invalid_table_format};
        }
        // The medium holds one set of pressures and temperatures for all tables. They come from
        // the first table in the order of medium_table_names, which need not be the topmost in the
        // range.
        const TableBlock& first = tables[0];
        for (int i = 1; i < first.rows; ++i) medium.pressures.push_back(first.at(i, 0));
        for (int j = 1; j < first.columns; ++j) medium.temperatures.push_back(first.at(0, j));
        const std::size_t nP = medium.pressures.size();
        const std::size_t nT = medium.temperatures.size();
        for (const TableBlock& table : tables) {
            // The count is compared before the values, because `at` does not check its indices and
            // a shorter table would be read past its end.
            if (static_cast<std::size_t>(table.rows - 1) != nP) throw Refused{message::invalid_table_pressure};
            for (std::size_t i = 0; i < nP; ++i) {
                // Written as a negated "less than" so that a NaN, for which every comparison is
                // false, is refused as well.
                if (!(std::fabs(table.at(static_cast<int>(i) + 1, 0) - medium.pressures[i]) < grid_tolerance))
                    throw Refused{message::invalid_table_pressure};
            }
            if (static_cast<std::size_t>(table.columns - 1) != nT) throw Refused{message::invalid_table_temperature};
            for (std::size_t j = 0; j < nT; ++j) {
                if (!(std::fabs(table.at(0, static_cast<int>(j) + 1) - medium.temperatures[j]) < grid_tolerance))
                    throw Refused{message::invalid_table_temperature};
            }
            // Starts at 1 in both directions to leave out the pressures and temperatures on the
            // edges. The order of these appends has to match the index that loadCmp calculates.
            for (std::size_t i = 1; i <= nP; ++i) {
                for (std::size_t j = 1; j <= nT; ++j) medium.values.push_back(table.at(static_cast<int>(i), static_cast<int>(j)));
            }
        }
        if (!medium::write_cmp(name, medium)) throw Refused{message::cmp_save_error};
        return text_result(name);
    } catch (const Refused& refused) {
        return text_result(catalogue_text(refused.id, language));
    } catch (const css::uno::Exception&) {
        return text_result(catalogue_text(message::automation_error, language));
    }
}

}  // namespace calc
