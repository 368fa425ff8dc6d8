// Cell formulas as Excel writes them: "=h_pt(10;100)", "=t_ph(30;h_pt(30;100))",
// "=h_ptY(1;100;A1:B4;0.1)", "=X_Y(A1:B3;)". Arguments are separated by ";" (a ","
// is read the same way); an empty argument is an omitted one. Numbers, quoted texts
// ("" inside for a quote), TRUE/FALSE, cell references and ranges ($ allowed), also
// of other sheets and workbooks (Sheet2!D1, 'My sheet'!A1:B4, [Book2.xlsx]Sheet1!D1,
// '[My Book.xlsx]My Sheet'!A1) and unions of areas of one sheet in parentheses ((A1;C3)),
// function calls, parentheses, unary minus and plus, and the operators ^ * / + - &
// with Excel's precedence (negation binds tighter than ^).
//
// Excel's limits hold: at most 8192 characters and 64 levels of nesting, where every
// parenthesis, function call and unary operator is a level. A run of operators of one
// precedence (1+2-3+...) is one node, so the tree is at most a few levels deeper than
// the nesting, and every walk over it may recurse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/sheet.h"

struct Expression {
    enum class Kind { number, text, boolean, reference, call, omitted, negate, binary };
    Kind kind = Kind::omitted;
    double number = 0;  // number, boolean (0 or 1)
    std::u16string text;
    CellRange range{};
    // A reference to another sheet names it: `sheet` (empty for the formula's own
    // sheet) and `book` (empty for the formula's workbook). A union of areas, (A1;C3:D4),
    // has its further areas in `areas`.
    std::string book;
    std::string sheet;
    std::vector<CellRange> areas;
    std::string name;  // function name
    // binary: operands[0] operators[0] operands[1] operators[1] ... of one precedence,
    // calculated left to right.
    std::string operators;
    std::vector<Expression> operands;  // call arguments, or the operands of the operators
};

inline constexpr std::size_t max_formula_length = 8192;  // characters, the "=" included
inline constexpr int max_formula_nesting = 64;

struct ParsedFormula {
    Expression expression;
    std::string error;               // empty when the formula was read
    std::int32_t error_value = 0;    // #NAME? for unreadable formulas, #REF! for references off the sheet
    bool beyond_limits = false;      // longer or deeper than Excel admits
};

// `text` with or without its leading "=".
ParsedFormula parse_formula(std::string_view text);

// Why a formula is longer or deeper than Excel admits; empty when it is within the
// limits (whether or not it reads). Readers of files refuse such formulas, as Excel
// would not have written them.
std::string beyond_formula_limits(std::string_view text);
