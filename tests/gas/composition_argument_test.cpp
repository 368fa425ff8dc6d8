// The composition readers against the host's core playing Excel: it copies ranges the
// way xlCoerce does and counts every block it hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "addin/errors.h"
#include "addin/gas_composition_argument.h"
#include "tests/host/in_process.h"

using namespace gas;

namespace {

Value number(double x) { return number_value(x); }
Value text(std::u16string s) { return text_value(std::move(s)); }
Value boolean(bool b) { return boolean_value(b); }
Value error(std::int32_t e) { return error_value(e); }

// Compared in full with the text carried by the caught exception, so a changed word or punctuation
// mark in an English message fails the tests below.
const std::u16string composition_error = u"#Invalid gas mixture composition!";
const std::u16string component_error = u"#Invalid gas component name!";
const std::u16string sum_error = u"#Sum of the components is not equal 100%!";
const std::u16string gas_name_error = u"#Invalid gas name!";

// Result of one reading. A refusal fills error and leaves mixture as default-constructed; a
// success leaves error empty, which is why the tests look for u"" before they trust the mixture.
struct Outcome {
    std::u16string error;  // empty when the reading succeeded
    GasMixture mixture;
};

using Reader = GasMixture (*)(const XLOPER12*);

// Turns the reader's exception into a value the tests can compare. Only XLutil::Exception is
// caught; any other exception escapes and fails the running test. The argument may be a temporary,
// since it lives until the whole calling expression ends.
Outcome read(Reader reader, const XLOPER12& argument) {
    Outcome outcome;
    try {
        outcome.mixture = reader(&argument);
    } catch (const XLutil::Exception& e) {
        outcome.error = e.text;
    }
    return outcome;
}

using Rows = std::vector<std::vector<Value>>;

// Builds a counted string: the length comes first, then the characters, then a zero, so u"co2" is
// stored as 3, c, o, 2, 0. The record only points into storage, which must outlive it; filling the
// same storage again invalidates the earlier record.
XLOPER12 text_argument(const std::u16string& s, std::vector<char16_t>& storage) {
    // Two extra units hold the length in front and the zero behind, so an empty text still has a
    // valid buffer of two zeros.
    storage.assign(s.size() + 2, 0);
    storage[0] = static_cast<char16_t>(s.size());
    std::copy(s.begin(), s.end(), storage.begin() + 1);
    XLOPER12 v{};
    v.xltype = xltypeStr;
    v.val.str = storage.data();
    return v;
}

// A record of the given type with a fixed payload: a number is 100, an error is #N/A, and a
// boolean is false because the record starts zeroed.
XLOPER12 scalar(std::uint32_t type) {
    XLOPER12 v{};
    v.xltype = type;
    if (type == xltypeNum) v.val.num = 100;
    if (type == xltypeErr) v.val.err = xlerrNA;
    return v;
}

// Every block the host hands out is freed, on success and failure alike: checked after
// each test, and after each case where a test runs several.
class CompositionInput : public InProcessExcel {
  protected:
    // Lays `rows` on the sheet from A1 and returns a reference to their rectangle.
    XLOPER12 range(const Rows& rows) {
        // A test may call this many times on the same sheet, and cells left from a longer earlier
        // case would otherwise fall inside the new rectangle.
        sheet.cells.clear();
        std::size_t width = 1;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The longest row sets the width, so shorter rows end in empty cells inside the range.
            // Starting from 1 keeps the rectangle valid when all rows are empty: {{}, {}} becomes
            // A1:A2.
            width = std::max(width, rows[r].size());
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c].kind != ValueKind::empty) set_value(sheet, {int(r) + 1, int(c) + 1}, rows[r][c]);
        }
        XLOPER12 reference{};
        // The corners are 1-based and inclusive; two rows of two values give {1, 1} to {2, 2}. The
        // maximum with 1 keeps one row even for an empty list.
        set_reference_record(reference, {{1, 1}, {std::max<int>(int(rows.size()), 1), int(width)}});
        return reference;
    }
    long blocks_live() const { return host.stats.host_blocks_live; }
};

}  // namespace

TEST_F(CompositionInput, OmittedAndNamedGases) {
    const Outcome omitted = read(read_volume_composition, scalar(xltypeMissing));
    EXPECT_EQ(omitted.error, u"");
    EXPECT_EQ(omitted.mixture.name, u"DryAir");
    EXPECT_EQ(omitted.mixture.fraction[2], 0.755425);  // stored mass fractions, also for Y

    std::vector<char16_t> storage;
    // The name is matched in any letter case, but the mixture carries the table's own spelling.
    const Outcome natural = read(read_volume_composition, text_argument(u"naturalgas", storage));
    EXPECT_EQ(natural.mixture.name, u"NaturalGas");
    EXPECT_EQ(natural.mixture.fraction[0], 0.888);
    // The storage can be reused here because the previous reading has already finished with its
    // record.
    const Outcome co2 = read(read_mass_composition, text_argument(u"co2", storage));
    EXPECT_EQ(co2.mixture.name, u"CO2");
    EXPECT_EQ(co2.mixture.count, 1);
    // Blanks around a name are not trimmed, and an empty text is refused instead of being treated
    // like an omitted argument.
    for (std::u16string bad : {u"Steam", u" Air", u"Air ", u""})
        EXPECT_EQ(read(read_mass_composition, text_argument(bad, storage)).error, gas_name_error);
}

TEST_F(CompositionInput, RangesAreReadRowByRow) {
    struct Case {
        const char* what;
        Rows rows;
        std::vector<std::pair<int, double>> mass;  // expected entries of the X reader
    };
    // Percentages are divided by 100 and otherwise kept. In the coercion case 99 + 1 (TRUE) + 0
    // (the error) makes 100; the O2 row then drops out for its zero, leaving 0.99 and 0.01. In the
    // case with Xe, that unknown name would be refused if the later N2 did not replace it.
    const Case cases[] = {
        {"two columns", {{text(u"N2"), number(79)}, {text(u"o2"), number(21)}}, {{0, 0.79}, {1, 0.21}}},
        {"values first, blank rows between",
         {{number(79), text(u"N2")}, {}, {number(21), text(u"O2")}, {}},
         {{0, 0.79}, {1, 0.21}}},
        {"last text and last value of a row win",
         {{text(u"Xe"), number(5), text(u"N2"), number(79)}, {text(u"Ar"), number(3), text(u"O2"), number(21)}},
         {{0, 0.79}, {1, 0.21}}},
        {"a zero row is ignored whatever its name",
         {{text(u"N2"), number(79)}, {text(u"Steam"), number(0)}, {text(u"O2"), number(21)}},
         {{0, 0.79}, {1, 0.21}}},
        {"rows without a name or a value vanish",
         {{text(u"N2"), number(79)}, {text(u"CO2")}, {number(5)}, {text(u"O2"), number(21)}},
         {{0, 0.79}, {1, 0.21}}},
        {"a boolean is coerced, an error counts 0",
         {{text(u"N2"), number(99)}, {text(u"Ar"), boolean(true)}, {text(u"O2"), error(xlerrNA)}},
         {{0, 0.99}, {5, 0.01}}},
        {"the sum may miss 100 by less than 3", {{text(u"N2"), number(78)}, {text(u"O2"), number(19.5)}},
         {{0, 0.78}, {1, 0.195}}},
        {"repeated components stay separate entries",
         {{text(u"N2"), number(50)}, {text(u"N2"), number(50)}},
         {{0, 0.5}, {0, 0.5}}},
        {"one component is not normalised", {{text(u"N2"), number(98)}}, {{0, 0.98}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome got = read(read_mass_composition, range(c.rows));
        // A refused reading has no entries worth comparing, so the test stops here.
        ASSERT_EQ(got.error, u"");
        // A mixture read from cells has no gas name, unlike one looked up by name.
        EXPECT_TRUE(got.mixture.name.empty());
        ASSERT_EQ(got.mixture.count, int(c.mass.size()));
        for (std::size_t i = 0; i < c.mass.size(); ++i) {
            EXPECT_EQ(got.mixture.component_index[i], c.mass[i].first);
            EXPECT_DOUBLE_EQ(got.mixture.fraction[i], c.mass[i].second);
        }
        EXPECT_EQ(blocks_live(), 0);
    }
}

TEST_F(CompositionInput, VolumeRangesBecomeNormalisedMassFractions) {
    // By hand with molar masses of about 28.01 and 32.00: 0.79 * 28.01 = 22.13 and 0.21 * 32.00 =
    // 6.72, so N2 has 22.13 / 28.85 = 0.767 of the mass.
    const Outcome air = read(read_volume_composition, range({{text(u"N2"), number(79)}, {text(u"O2"), number(21)}}));
    EXPECT_NEAR(air.mixture.fraction[0], 0.76708249, 5e-9);
    EXPECT_NEAR(air.mixture.fraction[1], 0.23291751, 5e-9);
    const Outcome n2 = read(read_volume_composition, range({{text(u"N2"), number(98)}}));
    // The conversion divides by the total, so a lone component becomes exactly 1, whereas the mass
    // reader keeps 0.98 for the same cells.
    EXPECT_EQ(n2.mixture.fraction[0], 1.0);
}

TEST_F(CompositionInput, FailuresInTheirOrder) {
    // The contents add up to 100, so the number of rows is the only reason left to refuse them.
    Rows n2_31(31, {text(u"N2"), number(100.0 / 31)});
    Rows n2_30(30, {text(u"N2"), number(100.0 / 30)});
    Rows n2_31_negative = n2_31;
    // Spoils the last of the 31 rows. The sum error expected below means that the content of the
    // surplus row is judged before the row count.
    n2_31_negative[30][1] = number(-1);
    struct Case {
        const char* what;
        Rows rows;
        std::u16string error;
    };
    // The tolerance is strict: 82 + 21 = 103 is off by exactly 3 and is refused. In the negative
    // case 85 + 20 - 5 = 100 would pass as a sum, so the negative content itself must be what
    // refuses it. In the case of the empty trailing cells both rows count 0 and vanish, which
    // leaves no component at all.
    const Case cases[] = {
        {"empty range", {{}, {}}, component_error},
        {"a name without a number, as a reference to one cell", {{text(u"Air")}}, component_error},
        {"unknown component", {{text(u"N2"), number(95)}, {text(u"Xe"), number(5)}}, component_error},
        {"name with a blank", {{text(u"N2 "), number(100)}}, component_error},
        {"an empty cell after the value counts as 0",
         {{text(u"N2"), number(79), {}}, {text(u"O2"), number(21), {}}},
         component_error},
        {"a bad name before a bad sum", {{text(u"N2"), number(50)}, {text(u"Xe"), number(5)}}, component_error},
        {"sum of 103", {{text(u"N2"), number(82)}, {text(u"O2"), number(21)}}, sum_error},
        {"sum of 96.9", {{text(u"N2"), number(75.9)}, {text(u"O2"), number(21)}}, sum_error},
        {"sum of 104", {{text(u"N2"), number(83)}, {text(u"O2"), number(21)}}, sum_error},
        {"negative content with a sum of 100",
         {{text(u"N2"), number(85)}, {text(u"O2"), number(20)}, {text(u"Ar"), number(-5)}},
         sum_error},
        {"31 rows", n2_31, composition_error},
        {"a negative content before too many rows", n2_31_negative, sum_error},
        {"30 rows", n2_30, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both readers must refuse with the same text, whatever the basis.
        EXPECT_EQ(read(read_mass_composition, range(c.rows)).error, c.error);
        EXPECT_EQ(read(read_volume_composition, range(c.rows)).error, c.error);
        EXPECT_EQ(blocks_live(), 0);
    }
}

TEST_F(CompositionInput, ValuesThatAreNotRanges) {
    // a number, a boolean or an empty value becomes a one-cell array without a name; an
    // error does not convert
    EXPECT_EQ(read(read_mass_composition, scalar(xltypeNum)).error, component_error);
    EXPECT_EQ(read(read_mass_composition, scalar(xltypeBool)).error, component_error);
    EXPECT_EQ(read(read_mass_composition, scalar(xltypeNil)).error, component_error);
    EXPECT_EQ(read(read_mass_composition, scalar(xltypeErr)).error, composition_error);

    // an array argument whose cells are an array, a text with a number and a reference
    XLOPER12 inner_cells[2] = {scalar(xltypeNum), scalar(xltypeNum)};
    XLOPER12 inner{};
    inner.xltype = xltypeMulti;
    inner.val.array = {inner_cells, 1, 2};
    std::vector<char16_t> n2, o2;
    // Three rows of two cells, stored row by row: N2 with the nested array, O2 with 100, and a
    // reference with an empty cell. O2 alone therefore makes up the 100. The two names need
    // separate buffers because both records are in use at once.
    XLOPER12 cells[6] = {text_argument(u"N2", n2), inner, text_argument(u"O2", o2), scalar(xltypeNum),
                         reference_record("A1"), scalar(xltypeNil)};
    XLOPER12 array{};
    array.xltype = xltypeMulti;
    array.val.array = {cells, 3, 2};
    EXPECT_EQ(read(read_mass_composition, array).error, u"");  // the nested array counts 0
    // The array still points at these cells, so the change reaches it without rebuilding. Now 5 +
    // 100 = 105 misses 100 by more than 3.
    cells[1] = scalar(xltypeNum);
    cells[1].val.num = 5;
    EXPECT_EQ(read(read_mass_composition, array).error, sum_error);
}

TEST_F(CompositionInput, WholeColumnsAreReadAndReleased) {
    set_value(sheet, cell("A1"), text(u"CH4"));
    set_value(sheet, cell("B1"), number(90));
    // The second component sits in the very last row, so a reader that stopped early would lose it
    // and find a sum of only 90.
    set_value(sheet, cell("A1048576"), text(u"C2H6"));
    set_value(sheet, cell("B1048576"), number(10));
    const Outcome got = read(read_volume_composition, reference_record("A1:B1048576"));
    EXPECT_EQ(got.error, u"");
    // The blank rows between the two components do not count towards the limit of 30.
    EXPECT_EQ(got.mixture.count, 2);
    EXPECT_EQ(got.mixture.component_index[1], 18);
}
