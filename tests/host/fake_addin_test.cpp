// The host against the fake add-in: what it records of registrations, how it passes
// arguments by type text, what its callbacks answer, and the record counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "xloper/xloper12.h"
#include "host/evaluate.h"
#include "host/recalculation.h"
#include "host/host.h"
#include "host/text.h"

namespace {

// Runs the host against the fake add-in and checks what passes between them. For each test the
// fixture loads the add-in, runs its opening routine and fills a small sheet. The tests then
// evaluate formulas that call the add-in's functions, many of which answer with a text describing
// the arguments or callback results they received, so a plain comparison shows how a value was
// passed. The host's record counts run on from SetUp through the whole test, so expected totals
// include what opening the add-in used. Later tests add further sheets, recalculation in order of
// dependency, cycles and very long chains.
class FakeAddin : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against an add-in
    // that did not load.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_addin(host, FAKE_ADDIN, error)) << error;
        auto_open(host);
        // The tests rely on this layout: A1 is 1, B1 the text a, C1 the text 12 (quoted, so not a
        // number), D1 empty and E1 a division by zero. In the second row A2 is empty and B2 is
        // TRUE.
        set_cells(sheet, cell("A1"), {{"1", "a", "\"12\"", "", "=1/0"},
                                      {"", "TRUE"}});
    }

    // Keeps only the value and drops the message, so tests that check an explanation call
    // evaluate_formula themselves. Without an address the formula is evaluated outside any cell,
    // which decides what a caller query answers.
    Value eval(const std::string& formula, std::optional<CellAddress> at = std::nullopt) {
        return evaluate_formula(host, sheet, formula, at).value;
    }

    Host host;
    Sheet sheet;
};

TEST_F(FakeAddin, RecordsEveryRegistrationAndRefusesWhatIsNotExported) {
    // A refused registration is recorded too: twelve succeed, and the thirteenth, for a procedure
    // that is not exported, stays last in the list.
    ASSERT_EQ(host.registrations.size(), 13u);
    const RegisteredFunction& add = host.registrations[0];
    const std::vector<Value> expected = {
        text_value(host.addin_path), text_value(u"fake_add"), text_value(u"BBB"), text_value(u"fake_add"),
        text_value(u"a;b"), number_value(1), text_value(u"Fake"), text_value(u""), text_value(u""),
        text_value(u"Help of fake_add"), text_value(u"argument 1"), text_value(u"argument 2"), text_value(u""),
    };
    EXPECT_EQ(add.arguments, expected);
    std::vector<double> ids;
    // Stops before the last record, the refused one. Writing i + 1 < size() instead of i < size()
    // - 1 avoids unsigned wraparound if the list were empty.
    for (std::size_t i = 0; i + 1 < host.registrations.size(); ++i) {
        EXPECT_TRUE(host.registrations[i].active);
        EXPECT_NE(host.registrations[i].id, 0);
        ids.push_back(host.registrations[i].id);
    }
    // Sorting brings equal ids together, which adjacent_find needs to detect a repeat anywhere in
    // the list.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "register ids repeat";
    EXPECT_EQ(host.registrations.back().id, 0) << "fake_not_exported has no procedure";
    EXPECT_FALSE(host.registrations.back().active);
    EXPECT_TRUE(std::filesystem::path(to_utf8(host.addin_path)).is_absolute());

    auto_close(host);
    std::vector<double> stored;
    for (const RegisteredFunction& r : host.registrations) {
        stored.push_back(r.id);
    }
    // Compared element by element, so the ids must be unregistered in the order of registration,
    // including the 0 of the refused function.
    EXPECT_EQ(host.unregistered, stored);
    EXPECT_EQ(find_registration(host, "fake_add"), nullptr);
}

TEST_F(FakeAddin, PassesArgumentsAsTheTypeTextAsks) {
    // Expected values follow from the fixture's cells: fake_add(C1;B2) is 12 from the text plus 1
    // from TRUE, so 13, and fake_sqrt(4)*3-A1 is 2*3-1, so 5. In the reference texts rows and
    // columns count from 0, so r0c0:r1c1 is A1:B2.
    const struct {
        const char* formula;
        Value expected;
    } cases[] = {
        // Q: values; a cell becomes its value, a range an array, nothing typed missing.
        {"=fake_q(A1;B1)", text_value(u"num:1 str:a")},
        {"=fake_q(A2;)", text_value(u"nil missing")},
        {"=fake_q(A1:B2;-A1)", text_value(u"multi:2x2[num:1,str:a,nil,bool:1] num:-1")},
        {"=fake_q(E1;1)", text_value(u"err:7 num:1")},
        // U: references stay references (0-based), values stay values.
        {"=fake_u(A1:B2;$A$1)", text_value(u"ref:r0c0:r1c1 ref:r0c0:r0c0")},
        {"=fake_u(5;\"x\")", text_value(u"num:5 str:x")},
        {"=fake_u(;)", text_value(u"missing missing")},
        {"=fake_u(fake_add(1;2))", text_value(u"num:3 missing")},
        // B: numbers; numeric texts and booleans convert, nothing typed is 0.
        {"=fake_mixed(A1;C1;B1:B2;)", text_value(u"1 12 ref:r0c1:r1c1 missing")},
        {"=fake_mixed(;TRUE;1;A2)", text_value(u"0 1 num:1 nil")},
        {"=fake_add(C1;B2)", number_value(13)},
        {"=fake_add(A2;\" 2.5 \")", number_value(2.5)},
        {"=fake_add(-1e-3;1E3)", number_value(999.999)},
        {"=FAKE_ADD(1;2)", number_value(3)},
        // An error or a text that is no number reaches no B function.
        {"=fake_add(B1;1)", error_value(xlerrValue)},
        {"=fake_add(A1:A2;1)", error_value(xlerrValue)},
        {"=fake_add(E1;1)", error_value(xlerrDiv0)},
        {"=fake_add(1;fake_sqrt(-1))", error_value(xlerrNum)},
        {"=fake_sqrt(-1)", error_value(xlerrNum)},
        {"=fake_sqrt(4)*3-A1", number_value(5)},
    };
    for (const auto& c : cases) {
        // GoogleTest evaluates the streamed message only when the comparison fails, so the second
        // eval does not run for a passing case.
        EXPECT_EQ(eval(c.formula), c.expected) << c.formula << " gave " << format_value(eval(c.formula));
    }
}

TEST_F(FakeAddin, ExplainsFormulasItCannotCalculate) {
    // Each case sits just past a rule: row 1048577 is one below the last row, and A1:XFD1048576 is
    // the whole sheet, over 17 thousand million cells, which a function taking values cannot be
    // given.
    const struct {
        const char* formula;
        std::int32_t error;
        const char* message;
    } cases[] = {
        {"=nothing(1)", xlerrName, "unknown function nothing"},
        {"=fake_not_exported(1)", xlerrName, "unknown function"},
        {"=fake_add(1;2;3)", xlerrValue, "fake_add takes 2 arguments, 3 given"},
        {"=fake_add(\"x\";2)", xlerrValue, "argument 1 of fake_add is not a number"},
        {"=fake_q(A1:XFD1048576;1)", xlerrValue, "too large"},
        {"=fake_add(1;", xlerrName, "ends too early"},
        {"=fake_add(A1048577;1)", xlerrRef, "outside the sheet"},
    };
    for (const auto& c : cases) {
        const Evaluation e = evaluate_formula(host, sheet, c.formula);
        EXPECT_EQ(e.value, error_value(c.error)) << c.formula;
        // Looks for a fragment, so a case may state only the part of the message that matters. The
        // whole message is printed on failure.
        EXPECT_NE(e.message.find(c.message), std::string::npos) << c.formula << ": " << e.message;
    }
}

TEST_F(FakeAddin, CoercesAsExcelDoes) {
    // The second argument of fake_coerce is the wanted type. Integers are cut towards zero, so
    // -2.7 gives -2, and 1e10 exceeds the 32-bit range and gives #VALUE! (15). An empty cell
    // counts as 0 while an empty text is refused. An error in a referenced cell becomes an array
    // element, but an error passed as a value stays a plain error.
    const struct {
        const char* formula;
        const char16_t* answer;
    } cases[] = {
        // to a number (xltypeNum = 1)
        {"=fake_coerce(A1;1)", u"num:1"},
        {"=fake_coerce(C1;1)", u"num:12"},
        {"=fake_coerce(\" 2.5 \";1)", u"num:2.5"},
        {"=fake_coerce(\"50%\";1)", u"num:0.5"},
        {"=fake_coerce(B2;1)", u"num:1"},
        {"=fake_coerce(A2;1)", u"num:0"},
        {"=fake_coerce(B1;1)", u"err:15"},
        {"=fake_coerce(\"1e\";1)", u"err:15"},
        {"=fake_coerce(\"\";1)", u"err:15"},
        {"=fake_coerce(A1:B2;1)", u"err:15"},
        {"=fake_coerce(E1;1)", u"err:7"},
        // to an integer (xltypeInt = 2048)
        {"=fake_coerce(2.7;2048)", u"int:2"},
        {"=fake_coerce(-2.7;2048)", u"int:-2"},
        {"=fake_coerce(\"7\";2048)", u"int:7"},
        {"=fake_coerce(1e10;2048)", u"err:15"},
        {"=fake_coerce(\"x\";2048)", u"err:15"},
        // to an array (xltypeMulti = 64): empty cells nil
        {"=fake_coerce(A1:B2;64)", u"multi:2x2[num:1,str:a,nil,bool:1]"},
        {"=fake_coerce(A1;64)", u"multi:1x1[num:1]"},
        {"=fake_coerce(\"N2\";64)", u"multi:1x1[str:N2]"},
        {"=fake_coerce(;64)", u"err:15"},
        {"=fake_coerce(E1;64)", u"multi:1x1[err:7]"},
        {"=fake_coerce(1/0;64)", u"err:7"},
        // to text and boolean
        {"=fake_coerce(1.5;2)", u"str:1.5"},
        {"=fake_coerce(B2;2)", u"str:TRUE"},
        {"=fake_coerce(\"true\";4)", u"bool:1"},
        // without a type: a reference becomes its value
        {"=fake_coerce(A1:B1;0)", u"multi:1x2[num:1,str:a]"},
        {"=fake_coerce(B1;0)", u"str:a"},
        {"=fake_coerce(A2;0)", u"nil"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.formula), text_value(c.answer)) << c.formula << " gave " << format_value(eval(c.formula));
    }
    // Checked after all the cases, so a record left unfreed on any path, a failed coercion
    // included, shows up here.
    EXPECT_TRUE(records_balanced(host.stats));
}

TEST_F(FakeAddin, AnswersTheCallerAndTheAddinName) {
    // Addresses are row then column, counted from 1, while the answer counts from 0: {5, 2} is B5
    // and comes back as r4c1.
    set_cell(sheet, {5, 2}, "=fake_caller(1)");
    recalculate(host, sheet);
    EXPECT_EQ(cell_value(sheet, {5, 2}), text_value(u"ref:r4c1:r4c1"));
    EXPECT_EQ(eval("=fake_caller(1)", CellAddress{3, 4}), text_value(u"ref:r2c3:r2c3"));
    EXPECT_EQ(eval("=fake_caller(1)"), text_value(u"err:23")) << "outside a cell";
    EXPECT_EQ(eval("=fake_name(1)"), text_value(host.addin_path));
    // This overload has no sheet and no calling cell, so the caller is again #REF! (23).
    EXPECT_EQ(evaluate_formula(host, "=fake_caller(A1)").value, text_value(u"err:23"));
}

TEST_F(FakeAddin, ReachesOtherSheetsAndWorkbooksAsExcelPassesThem) {
    Workspace workspace;
    // The references are kept across the later add_sheet calls, so a workspace must not move its
    // sheets when it grows.
    Sheet& first = add_sheet(workspace, "Book1.xlsx", "Sheet1");
    Sheet& named = add_sheet(workspace, "Book1.xlsx", "My sheet");
    Sheet& other = add_sheet(workspace, "Book2.xlsx", "Sheet1");
    // The values build on each other: A2 of My sheet is 7*2 = 14, and D1 of Book2 adds 1 to that,
    // giving 15.
    set_cells(first, cell("A1"), {{"1", "2"}});
    set_cells(named, cell("A1"), {{"7", "x"}, {"=A1*2"}});
    // Reads a sheet calculated after this one.
    set_cell(other, cell("D1"), "=fake_add('[Book1.xlsx]My sheet'!A2;1)");
    // Lets single evaluations find the other sheets. It points to a local object that dies before
    // the fixture's host, so it has to be cleared before the test ends.
    host.workspace = &workspace;
    // The formulas are read as if they stood on Sheet1 of Book1. Naming a sheet changes the kind
    // of reference even if it is the formula's own: B1 arrives as a plain ref, sheet1!B1 as one
    // carrying its sheet. Sheet names match in either case and are reported as stored.
    const struct {
        const char* formula;
        const char16_t* answer;
    } cases[] = {
        // U: a reference naming a sheet, or a union of areas, is an xltypeRef of its sheet.
        {"=fake_u('My sheet'!A1:B2;[Book2.xlsx]Sheet1!D1)",
         u"ref[Book1.xlsx]My sheet!r0c0:r1c1 ref[Book2.xlsx]Sheet1!r0c3:r0c3"},
        {"=fake_u((A1;C3:D4);sheet1!B1)", u"ref[Book1.xlsx]Sheet1!r0c0:r0c0,r2c2:r3c3 ref[Book1.xlsx]Sheet1!r0c1:r0c1"},
        {"=fake_u(A1;B1)", u"ref:r0c0:r0c0 ref:r0c1:r0c1"},
        // Q: the values of the other sheet; a union has none.
        {"=fake_q('My sheet'!A1:B1;'My sheet'!A2)", u"multi:1x2[num:7,str:x] num:14"},
        {"=fake_q((A1;B1);)", u"err:15 missing"},
        // xlCoerce reads an xltypeRef from its own sheet; a union it refuses.
        {"=fake_coerce('My sheet'!A1:B1;64)", u"multi:1x2[num:7,str:x]"},
        {"=fake_coerce([Book2.xlsx]Sheet1!D1;1)", u"num:15"},
        {"=fake_coerce((A1;B1);64)", u"code:8"},
    };
    for (const auto& c : cases) {
        const Value v = evaluate_formula(host, first, c.formula, cell("C5")).value;
        EXPECT_EQ(v, text_value(c.answer)) << c.formula << " gave " << format_value(v);
    }
    // B: numbers from other sheets, their formulas calculated first.
    EXPECT_EQ(evaluate_formula(host, first, "=fake_add('My sheet'!A2;[Book2.xlsx]Sheet1!D1)").value, number_value(29));
    // 1 from Sheet1 plus 7 from My sheet, whose name is written here in other case.
    EXPECT_EQ(evaluate_formula(host, first, "=Sheet1!A1+'my SHEET'!A1").value, number_value(8));
    // A sheet named without a workbook is looked for in the workbook of the formula, so the
    // message names Book1.xlsx.
    const Evaluation missing = evaluate_formula(host, first, "=fake_add(Nowhere!A1;1)");
    EXPECT_EQ(missing.value, error_value(xlerrRef));
    EXPECT_EQ(missing.message, "no open sheet [Book1.xlsx]Nowhere");

    // xlfCaller as Excel may answer it: an xltypeRef of the calling cell's sheet.
    host.caller_as_reference = true;
    EXPECT_EQ(evaluate_formula(host, named, "=fake_caller(1)", cell("C4")).value,
              text_value(u"ref[Book1.xlsx]My sheet!r3c2:r3c2"));
    host.caller_as_reference = false;

    // A recalculation on threads: formulas reaching other sheets, thread-safe ones
    // too, are calculated on the main thread, with what they reach calculated first.
    host.workspace = nullptr;
    set_cells(first, cell("A2"), {{"=fake_add_safe([Book2.xlsx]Sheet1!D1;1)", "=fake_add_safe(A2;B1)"},
                                  {"=fake_u(Sheet1!A1:B1;'My sheet'!B1)", "=B2+1"}});
    CalculationThreads threads(4);
    recalculate(host, workspace, threads);
    EXPECT_EQ(host.workspace, nullptr) << "only while it recalculates";
    // Follows the chain across sheets: D1 is 15, so A2 is 15+1 = 16, B2 is 16 plus the 2 in B1 =
    // 18, and B3 is 19.
    EXPECT_EQ(cell_value(first, cell("A2")), number_value(16));
    EXPECT_EQ(cell_value(first, cell("B2")), number_value(18));
    EXPECT_EQ(cell_value(first, cell("B3")), number_value(19));
    EXPECT_EQ(cell_value(first, cell("A3")),
              text_value(u"ref[Book1.xlsx]Sheet1!r0c0:r0c1 ref[Book1.xlsx]My sheet!r0c1:r0c1"));
    EXPECT_EQ(cell_value(other, cell("D1")), number_value(15));
    EXPECT_TRUE(records_balanced(host.stats));
}

TEST_F(FakeAddin, AddinManagerInfo) {
    XLOPER12 integer{};
    integer.xltype = xltypeInt;
    integer.val.w = 1;
    EXPECT_EQ(addin_manager_info(host, number_value(1)), text_value(u"Fake add-in"));
    EXPECT_EQ(addin_manager_info(host, integer), text_value(u"Fake add-in"));
    EXPECT_EQ(addin_manager_info(host, number_value(2)), error_value(xlerrValue));
    EXPECT_EQ(addin_manager_info(host, text_value(u"1x")), error_value(xlerrValue));
    // One record for each of the four calls, the two error answers included, and the host hands
    // each one back.
    EXPECT_EQ(host.stats.dll_records_returned, 4);
    EXPECT_EQ(host.stats.dll_records_freed, 4);
}

TEST_F(FakeAddin, CountsShowEveryRecordFreedExactlyOnce) {
    eval("=fake_q(A1:B2;fake_coerce(A1:B2;64))");
    auto_close(host);
    unload_addin(host);
    EXPECT_TRUE(records_balanced(host.stats));
    EXPECT_EQ(host.stats.host_records_filled, 2) << "xlGetName in xlAutoOpen, one coercion";
    // One result each from fake_coerce and fake_q; the inner one must be freed although it only
    // served as an argument.
    EXPECT_EQ(host.stats.dll_records_returned, 2);
    EXPECT_EQ(host.stats.foreign_frees, 0);
}

TEST_F(FakeAddin, CountsShowALeak) {
    EXPECT_EQ(eval("=fake_leak(A1:B2)"), text_value(u"leaked"));
    // Unloading comes before the counts are read, so what is still outstanding now is a real leak.
    unload_addin(host);
    EXPECT_FALSE(records_balanced(host.stats));
    EXPECT_EQ(host.stats.host_records_filled - host.stats.host_records_freed, 1);
    EXPECT_EQ(host.stats.host_blocks_live, 1);
}

TEST_F(FakeAddin, FreeingTwiceOrFreeingForeignRecordsIsHarmless) {
    EXPECT_EQ(eval("=fake_double_free(\"x\")"), text_value(u"freed"));
    EXPECT_TRUE(records_balanced(host.stats));
    // The two needless frees are counted apart, so they do not upset the balance checked above.
    EXPECT_EQ(host.stats.foreign_frees, 2);
}

TEST_F(FakeAddin, RecalculatesPrecedentsFirstAndStopsAtCycles) {
    // Each formula needs cells to its right, so reading order alone would be wrong: C3 = 1+1 = 2,
    // B3 = 2+1 = 3, A3 = 3+2 = 5.
    set_cell(sheet, {3, 1}, "=fake_add(B3;C3)");
    set_cell(sheet, {3, 2}, "=fake_add(C3;1)");
    set_cell(sheet, {3, 3}, "=fake_add(A1;1)");
    set_cell(sheet, {4, 1}, "=fake_add(B4;1)");
    // Closes a cycle with A4 through a range passed as a reference, so cells inside such a range
    // count as precedents too.
    set_cell(sheet, {4, 2}, "=fake_u(A4:A5)");
    set_cell(sheet, {6, 1}, "=A6");
    recalculate(host, sheet);
    EXPECT_EQ(cell_value(sheet, {3, 1}), number_value(5));
    EXPECT_EQ(cell_value(sheet, {3, 2}), number_value(3));
    EXPECT_EQ(cell_value(sheet, {4, 1}), error_value(xlerrRef));
    EXPECT_EQ(cell_value(sheet, {4, 2}), error_value(xlerrRef));
    EXPECT_EQ(find_cell(sheet, {4, 2})->message, "circular reference through A4");
    EXPECT_EQ(cell_value(sheet, {6, 1}), error_value(xlerrRef));
    // A second recalculation starts afresh.
    set_cell(sheet, {1, 1}, "10");
    recalculate(host, sheet);
    // With A1 at 10, C3 is 11 and B3 is 12, which makes 23; values left from the first run would
    // give 5.
    EXPECT_EQ(cell_value(sheet, {3, 1}), number_value(23));
}

TEST_F(FakeAddin, RefusesChainsDeeperThanTheStackAllows) {
    set_cell(sheet, {1, 10}, "1");
    // Each cell adds 1 to the one above, so the cell in row n of column J holds n.
    for (int row = 2; row <= 5000; ++row) {
        set_cell(sheet, {row, 10}, "=fake_add(J" + std::to_string(row - 1) + ";1)");
    }
    set_cell(sheet, {5001, 10}, "=J5000");
    // Nothing is calculated yet, so this would have to descend through some 5000 cells; the host
    // answers #REF! instead of exhausting the stack.
    EXPECT_EQ(eval("=J5001"), error_value(xlerrRef));
    // In reading order every cell finds its precedent already calculated.
    recalculate(host, sheet);
    EXPECT_EQ(cell_value(sheet, {5001, 10}), number_value(5000));
}

}  // namespace
