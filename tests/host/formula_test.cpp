/*
 * Checks the formula parser without any host or sheet. Valid formulas are parsed and the resulting
 * tree is turned back into a text with explicit grouping, so one string comparison covers
 * precedence, omitted arguments and references. Rejected formulas are checked for their error
 * value and a fragment of the reason. The last tests cover the limits on length and nesting, and
 * the flat form in which long runs of operators are kept.
 */
#include <gtest/gtest.h>

#include <charconv>

#include "xloper/xloper12.h"
#include "host/formula.h"
#include "host/text.h"

namespace {

// The parse tree in a form that shows grouping: calls with ";", operators in
// parentheses, "_" for an omitted argument.
std::string show(const Expression& e) {
    switch (e.kind) {
    case Expression::Kind::number: {
        // The shortest form of a double takes at most 24 characters, so 32 suffice. to_chars
        // writes no terminating zero, hence the string is built from the two pointers.
        char buffer[32];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, e.number).ptr);
    }
    case Expression::Kind::text:
        // Quotes inside the text are not doubled again, so the tree shows the text as the parser
        // stored it.
        return "\"" + to_utf8(e.text) + "\"";
    case Expression::Kind::boolean:
        return e.number != 0 ? "TRUE" : "FALSE";
    case Expression::Kind::reference: {
        // The sheet alone decides whether a prefix appears. A sheet named without a workbook
        // therefore shows empty brackets, as in []Sheet2!D1.
        std::string s = e.sheet.empty() ? "" : "[" + e.book + "]" + e.sheet + "!";
        s += range_name(e.range);
        // The first area of a union is in range and only the further ones are in areas:
        // (A1;C3:D4;E5) has A1 in range and two entries here.
        for (const CellRange& area : e.areas) {
            s += "," + range_name(area);
        }
        return s;
    }
    case Expression::Kind::omitted:
        return "_";
    case Expression::Kind::negate:
        return "-(" + show(e.operands[0]) + ")";
    case Expression::Kind::binary: {
        std::string s = show(e.operands[0]);
        // A node holds a whole run of operators, with operators[i - 1] standing between operands i
        // - 1 and i. Wrapping what has been built so far at each step shows the left-to-right
        // order: 8/4/2 becomes (8/4), then ((8/4)/2).
        for (std::size_t i = 1; i < e.operands.size(); ++i) {
            s = "(" + s + e.operators[i - 1] + show(e.operands[i]) + ")";
        }
        return s;
    }
    case Expression::Kind::call: {
        std::string s = e.name + "(";
        for (std::size_t i = 0; i < e.operands.size(); ++i) {
            s += (i > 0 ? ";" : "") + show(e.operands[i]);
        }
        return s + ")";
    }
    }
    // Reached only if the kind matches none of the cases above.
    return "?";
}

TEST(Formula, ReadsWhatCellsHold) {
    // Several rows pin down Excel's own rules: unary minus binds tighter than ^, so -2^2 is
    // (-2)^2, powers group from the left, and & binds more loosely than +. Unary plus leaves no
    // node, $ signs are dropped, and range corners are put in order, so $B$2:a1 reads as A1:B2.
    const struct {
        const char* formula;
        const char* tree;
    } cases[] = {
        {"=h_pt(10;100)", "h_pt(10;100)"},
        {"=t_ph(30;h_pt(30;100))", "t_ph(30;h_pt(30;100))"},
        {"=h_ptY(1;100;A1:B4;0.1)", "h_ptY(1;100;A1:B4;0.1)"},
        {"=X_Y(A1:B3;)", "X_Y(A1:B3;_)"},
        {"=f(;1)", "f(_;1)"},
        {"=f(;)", "f(_;_)"},
        {"=f()", "f()"},
        {"=f(1,2)", "f(1;2)"},
        {"= rho1_p ( 1 ; 2 ) ", "rho1_p(1;2)"},
        {"=h_pt(-5;1.5e-3)", "h_pt(-(5);0.0015)"},
        {"=1E+5+.5+2e3", "((1e+05+0.5)+2000)"},
        {"=1+2*3-4/2", "((1+(2*3))-(4/2))"},
        {"=8/4/2-1-1", "((((8/4)/2)-1)-1)"},
        {"=2^3^2", "((2^3)^2)"},
        {"=1&2+3&4*5", "((1&(2+3))&(4*5))"},
        {"=-2^2", "(-(2)^2)"},
        {"=2*-3^2", "(2*(-(3)^2))"},
        {"=+(1+2)*3", "((1+2)*3)"},
        {"=\"a\"&\"b\"", "(\"a\"&\"b\")"},
        {"=\"say \"\"hi\"\"\"", "\"say \"hi\"\""},
        {"=\"\"", "\"\""},
        {"=true", "TRUE"},
        {"=$B$2:a1", "A1:B2"},
        {"=XFD1048576", "XFD1048576"},
        {"h_pt(1;2)", "h_pt(1;2)"},
        // Other sheets and workbooks, quoted when their names need it; unions of areas.
        {"=X_Y(A1:B4;Sheet2!D1)", "X_Y(A1:B4;[]Sheet2!D1)"},
        {"='My sheet'!A1:B4", "[]My sheet!A1:B4"},
        {"='It''s'!$B$2:a1", "[]It's!A1:B2"},
        {"=[Book2.xlsx]Sheet1!D1", "[Book2.xlsx]Sheet1!D1"},
        {"='[My Book.xlsx]My Sheet'!A1*2", "([My Book.xlsx]My Sheet!A1*2)"},
        {"=f((A1;C3:D4;E5))", "f(A1,C3:D4,E5)"},
        {"=f((Sheet2!A1;sheet2!B2))", "f([]Sheet2!A1,B2)"},
        {"=(A1)", "A1"},
    };
    for (const auto& c : cases) {
        const ParsedFormula parsed = parse_formula(c.formula);
        // An empty error text is the sign of success, so it is checked along with the tree.
        EXPECT_EQ(parsed.error, "") << c.formula;
        EXPECT_EQ(show(parsed.expression), c.tree) << c.formula;
    }
}

TEST(Formula, RefusesWhatIsNoFormula) {
    // The error value tells the kinds of failure apart: #NAME? for text that cannot be read, #NUM!
    // for a number too large for a double, and #REF! for a well-formed address outside the sheet,
    // such as column XFE, one past XFD, or row 0.
    const struct {
        const char* formula;
        std::int32_t error;
        const char* reason;
    } cases[] = {
        {"=h_pt(10;100", xlerrName, "missing )"},
        {"=h_pt(10;100;", xlerrName, "formula ends too early"},
        {"=h_pt(10 100)", xlerrName, "expected ; or )"},
        {"=\"abc", xlerrName, "closing quote"},
        {"=", xlerrName, "empty formula"},
        {"=1.2.3", xlerrName, "malformed number"},
        {"=12abc", xlerrName, "malformed number"},
        {"=1e999", xlerrNum, "out of range"},
        {"=abc", xlerrName, "unknown name abc"},
        {"=A1 B1", xlerrName, "unexpected 'B'"},
        {"=1+", xlerrName, "ends too early"},
        {"=XFE1", xlerrRef, "outside the sheet"},
        {"=A1048577", xlerrRef, "outside the sheet"},
        {"=A1:A0", xlerrRef, "outside the sheet"},
        {"='My sheet!A1", xlerrName, "closing quote"},
        {"='My sheet'A1", xlerrName, "expected ! after the sheet name"},
        {"=[Book2.xlsx Sheet1!A1", xlerrName, "closing ]"},
        {"='[]Sheet1'!A1", xlerrName, "malformed sheet name"},
        {"='[Book2.xlsx]'!A1", xlerrName, "malformed sheet name"},
        {"='a:b'!A1", xlerrName, "malformed sheet name"},
        {"=Sheet2!", xlerrName, "missing cell reference"},
        {"=Sheet2!XFE1", xlerrRef, "outside the sheet"},
        {"=(A1;1)", xlerrName, "a union of areas takes references of one sheet"},
        {"=(A1;Sheet2!B1)", xlerrName, "a union of areas takes references of one sheet"},
        {"=f$(1)", xlerrName, "malformed function name"},
        {"=(1", xlerrName, "missing )"},
        {"=#N/A", xlerrName, "unexpected '#'"},
    };
    for (const auto& c : cases) {
        const ParsedFormula parsed = parse_formula(c.formula);
        EXPECT_EQ(parsed.error_value, c.error) << c.formula;
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.formula << ": " << parsed.error;
    }
}

// Excel's limits: 8192 characters and 64 levels, each parenthesis, call and unary
// operator a level. Far beyond them the parser's recursion would exhaust the stack.
TEST(Formula, RefusesFormulasBeyondExcelsLimits) {
    // Builds the nested and overlong inputs, which are too long to write out.
    const auto repeated = [](const std::string& part, std::size_t times) {
        std::string s;
        for (std::size_t i = 0; i < times; ++i) {
            s += part;
        }
        return s;
    };
    // The cases come in pairs on either side of a limit. A call or sign counts like a parenthesis,
    // so 32 times -( makes exactly 64 levels and 33 times is refused. In the 65-parenthesis case
    // the = is column 1, which puts the offending one at column 66. Length is counted in
    // characters, not bytes.
    const struct {
        std::string formula;
        const char* reason;  // empty: read
    } cases[] = {
        {"=" + repeated("(", 100000) + "1", "formula of 100002 characters, more than 8192"},
        {"=" + repeated("+", 30000) + "1", "more than 8192"},
        {"=1" + repeated("+1", 50000), "more than 8192"},
        {"=" + repeated("(", 64) + "1" + repeated(")", 64), ""},
        {"=" + repeated("(", 65) + "1" + repeated(")", 65), "nested more than 64 levels deep at column 66"},
        {"=" + repeated("f(", 64) + "1" + repeated(")", 64), ""},
        {"=" + repeated("f(", 65) + "1" + repeated(")", 65), "nested more than 64 levels"},
        {"=" + repeated("-", 64) + "1", ""},
        {"=" + repeated("+", 65) + "1", "nested more than 64 levels"},
        {"=" + repeated("-(", 32) + "1" + repeated(")", 32), ""},
        {"=" + repeated("-(", 33) + "1" + repeated(")", 33), "nested more than 64 levels"},
        {"=\"" + repeated("\xD0\x96", 8189) + "\"", ""},  // 8192 characters in 16381 bytes
    };
    for (const auto& c : cases) {
        const ParsedFormula parsed = parse_formula(c.formula);
        if (*c.reason == '\0') {
            // Only the first 40 characters are printed, as some of these formulas run to 100,000.
            EXPECT_EQ(parsed.error, "") << c.formula.substr(0, 40);
            EXPECT_FALSE(parsed.beyond_limits);
        } else {
            EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.formula.substr(0, 40) << ": " << parsed.error;
            EXPECT_EQ(parsed.error_value, xlerrName);
            EXPECT_TRUE(parsed.beyond_limits);
        }
    }
    // An ordinary syntax error must not raise the flag, which is kept for formulas that exceed a
    // limit.
    EXPECT_FALSE(parse_formula("=1+").beyond_limits);
}

// A run of operators of one precedence is one node, however long: the longest chain
// that fits in 8192 characters is read, kept left to right and shallow.
TEST(Formula, KeepsLongOperatorRunsShallow) {
    std::string formula = "=1";
    // Starts at 2 characters and adds 2 each time, ending at exactly 8192: one first operand and
    // 4095 more, the 4096 expected below. The length modulo 4 alternates the signs, beginning with
    // +.
    while (formula.size() + 2 <= max_formula_length) {
        formula += formula.size() % 4 == 0 ? "-1" : "+1";
    }
    const ParsedFormula parsed = parse_formula(formula);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.expression.kind, Expression::Kind::binary);
    EXPECT_EQ(parsed.expression.operands.size(), 4096u);
    EXPECT_EQ(parsed.expression.operators.substr(0, 4), "+-+-");
    // Operators of different precedence still get nodes of their own: the run 1-2-3+4 and the run
    // 5*6/7*8 each become one operand of &.
    EXPECT_EQ(show(parse_formula("=1-2-3+4&5*6/7*8").expression), "((((1-2)-3)+4)&(((5*6)/7)*8))");
}

}  // namespace
