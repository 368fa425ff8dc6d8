// Cell formulas as Excel writes them: "=h_pt(10;100)", "=t_ph(30;h_pt(30;100))",
// "=h_ptY(1;100;A1:B4;0.1)", "=X_Y(A1:B3;)". Arguments are separated by ";" (a ","
// is read the same way); an empty argument is an omitted one. Numbers, quoted texts
// ("" inside for a quote), TRUE/FALSE, cell references and ranges ($ allowed), also
// of other sheets and workbooks (Sheet2!D1, 'My sheet'!A1:B4, [Book2.xlsx]Sheet1!D1,
// '[My Book.xlsx]My Sheet'!A1) and unions of areas of one sheet in parentheses ((A1;C3)),
// function calls, parentheses, unary minus and plus, and the operators ^ * / + - &
// with Excel's precedence (negation binds tighter than ^).
#pragma once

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
    char op = 0;       // binary operator
    std::vector<Expression> operands;  // call arguments, or the operands of an operator
};

struct ParsedFormula {
    Expression expression;
    std::string error;               // empty when the formula was read
    std::int32_t error_value = 0;    // #NAME? for unreadable formulas, #REF! for references off the sheet
};

// `text` with or without its leading "=".
ParsedFormula parse_formula(std::string_view text);
