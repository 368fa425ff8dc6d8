#include "host/evaluate.h"

#include <cmath>
#include <memory>

#include "host/formula.h"
#include "host/text.h"

namespace {

// Nesting of expressions and of formulas reaching further formulas, counted
// together; deeper calculations are refused rather than risking the stack. Under
// AddressSanitizer every frame carries red zones, about three times the size, so the
// same 8 MiB stack holds fewer levels.
#if defined(__SANITIZE_ADDRESS__)
constexpr int max_depth = 500;
#else
constexpr int max_depth = 1000;
#endif

struct Calculation {
    Host& host;
    Sheet& sheet;
    std::optional<CellAddress> caller;
    int& depth;
    std::string message;
    // On a calculation thread: which cells may be read. Reaching any other formula
    // cell stops the calculation (`uncalculated`) instead of calculating that cell.
    const CalculationStatus* status = nullptr;
    bool uncalculated = false;
};

void note(Calculation& c, std::string text) {
    if (c.message.empty()) {
        c.message = std::move(text);
    }
}

bool calculate_into(Calculation& outer, CellAddress address, Cell& cell, const ParsedFormula* parsed = nullptr);

// Makes sure every formula inside `range` has its value; #REF! when one of them is
// being calculated further up (a cycle).
std::optional<Value> calculate_range(Calculation& c, const CellRange& range) {
    if (c.status != nullptr) {
        if (c.status->calculated(range)) {
            return std::nullopt;
        }
        c.uncalculated = true;
        return error_value(xlerrValue);  // discarded with the whole calculation
    }
    for (auto it = c.sheet.cells.lower_bound(range.first); it != c.sheet.cells.end() && it->first.row <= range.last.row;
         ++it) {
        if (!contains(range, it->first)) {
            continue;
        }
        if (it->second.state == CellState::evaluating) {
            note(c, "circular reference through " + cell_name(it->first));
            return error_value(xlerrRef);
        }
        if (it->second.state == CellState::pending) {
            calculate_into(c, it->first, it->second);
        }
    }
    return std::nullopt;
}

// The same for a reference, which may reach another sheet and have several areas.
// Another sheet's formulas are calculated on this thread, outside their sheet's own
// recalculation; on a calculation thread none is, and the calculation is left to the
// main thread.
std::optional<Value> calculate_reference(Calculation& c, const Argument& a) {
    Sheet& sheet = a.sheet != nullptr ? *a.sheet : c.sheet;
    std::vector<CellRange> areas{a.range};
    areas.insert(areas.end(), a.areas.begin(), a.areas.end());
    for (const CellRange& area : areas) {
        if (&sheet == &c.sheet) {
            if (auto failed = calculate_range(c, area)) {
                return failed;
            }
            continue;
        }
        if (c.status != nullptr) {
            c.uncalculated = true;
            return error_value(xlerrValue);
        }
        Calculation there{c.host, sheet, std::nullopt, c.depth, {}, nullptr};
        const std::optional<Value> failed = calculate_range(there, area);
        if (!there.message.empty()) {
            note(c, there.message);
        }
        if (failed) {
            return failed;
        }
    }
    return std::nullopt;
}

// The sheet a reference names: of the host's workspace, or the calculating one itself;
// null when no open workbook has it.
Sheet* named_sheet(Calculation& c, const Expression& e) {
    const std::string& book = e.book.empty() ? c.sheet.book : e.book;
    if (same_name(book, c.sheet.book) && same_name(e.sheet, c.sheet.name)) {
        return &c.sheet;
    }
    return c.host.workspace != nullptr ? find_sheet(*c.host.workspace, book, e.sheet) : nullptr;
}

Argument evaluate(Calculation& c, const Expression& e);

// The value of an operand: a reference gives its single cell, a block of cells #VALUE!.
Value value_of(Calculation& c, const Argument& a) {
    if (a.kind == Argument::Kind::reference) {
        if (!single_cell(a.range) || !a.areas.empty()) {
            note(c, "a range where one value is wanted: " + range_name(a.range));
            return error_value(xlerrValue);
        }
        return cell_value(a.sheet != nullptr ? *a.sheet : c.sheet, a.range.first);
    }
    return a.value;
}

Argument value_argument(Value v) {
    Argument a;
    a.kind = Argument::Kind::value;
    a.value = std::move(v);
    return a;
}

Value arithmetic(Calculation& c, char op, const Value& left, const Value& right) {
    if (op == '&') {
        for (const Value* v : {&left, &right}) {
            if (v->kind == ValueKind::error) {
                return *v;
            }
        }
        const auto text = [](const Value& v) {
            return v.kind == ValueKind::text ? v.text
                   : v.kind == ValueKind::empty ? u""
                   : from_utf8(v.kind == ValueKind::boolean ? format_value(v) : format_value(v, 15));
        };
        return text_value(text(left) + text(right));
    }
    const Value a = to_number(left);
    const Value b = to_number(right);
    if (a.kind == ValueKind::error || b.kind == ValueKind::error) {
        if (left.kind == ValueKind::text || right.kind == ValueKind::text) {
            note(c, "a text where a number is wanted");
        }
        return a.kind == ValueKind::error ? a : b;
    }
    double x = 0;
    switch (op) {
    case '+':
        x = a.number + b.number;
        break;
    case '-':
        x = a.number - b.number;
        break;
    case '*':
        x = a.number * b.number;
        break;
    case '/':
        if (b.number == 0) {
            return error_value(xlerrDiv0);
        }
        x = a.number / b.number;
        break;
    case '^':
        x = std::pow(a.number, b.number);
        break;
    }
    return std::isfinite(x) ? number_value(x) : error_value(xlerrNum);
}

Argument call_function(Calculation& c, const Expression& e) {
    const RegisteredFunction* registration = find_registration(c.host, e.name);
    if (registration == nullptr) {
        note(c, "unknown function " + e.name);
        return value_argument(error_value(xlerrName));
    }
    std::vector<Argument> arguments;
    for (std::size_t i = 0; i < e.operands.size(); ++i) {
        arguments.push_back(evaluate(c, e.operands[i]));
        // On a calculation thread a reference passed as such (U) is left to the function,
        // which may or may not read its cells: xlCoerce tells it when they are not ready.
        const bool passed_as_reference = c.status != nullptr && passes_reference(*registration, i);
        if (arguments.back().kind == Argument::Kind::reference && !passed_as_reference) {
            if (auto failed = calculate_reference(c, arguments.back())) {
                return value_argument(*failed);
            }
        }
    }
    if (c.uncalculated) {
        return value_argument(error_value(xlerrValue));
    }
    CallSite site{&c.sheet, c.caller, c.status};
    std::string message;
    Value result;
    {
        const EnteredCall entered(site);
        result = call_registered(c.host, *registration, arguments, &message);
    }
    if (site.uncalculated) {
        c.uncalculated = true;
    }
    if (!message.empty()) {
        note(c, message);
    }
    return value_argument(std::move(result));
}

Argument evaluate_operand(Calculation& c, const Expression& e);

Argument evaluate(Calculation& c, const Expression& e) {
    if (c.uncalculated) {
        return value_argument(error_value(xlerrValue));
    }
    if (++c.depth > max_depth) {
        --c.depth;
        note(c, "the calculation nests more than " + std::to_string(max_depth) + " levels deep");
        return value_argument(error_value(xlerrRef));
    }
    Argument a = evaluate_operand(c, e);
    --c.depth;
    return a;
}

Argument evaluate_operand(Calculation& c, const Expression& e) {
    switch (e.kind) {
    case Expression::Kind::omitted:
        return Argument{};
    case Expression::Kind::number:
        return value_argument(number_value(e.number));
    case Expression::Kind::text:
        return value_argument(text_value(e.text));
    case Expression::Kind::boolean:
        return value_argument(boolean_value(e.number != 0));
    case Expression::Kind::reference: {
        Argument a;
        a.kind = Argument::Kind::reference;
        a.range = e.range;
        a.areas = e.areas;
        if (!e.sheet.empty()) {
            a.named_sheet = true;
            a.sheet = named_sheet(c, e);
            if (a.sheet == nullptr) {
                note(c, "no open sheet [" + (e.book.empty() ? c.sheet.book : e.book) + "]" + e.sheet);
                return value_argument(error_value(xlerrRef));
            }
        }
        return a;
    }
    case Expression::Kind::call:
        return call_function(c, e);
    case Expression::Kind::negate:
    case Expression::Kind::binary: {
        // Operands left to right, each joined to what came before by its operator.
        Value result;
        for (std::size_t i = 0; i < e.operands.size(); ++i) {
            Argument a = evaluate(c, e.operands[i]);
            if (a.kind == Argument::Kind::reference) {
                if (auto failed = calculate_reference(c, a)) {
                    return value_argument(*failed);
                }
            }
            Value value = a.kind == Argument::Kind::omitted ? Value{} : value_of(c, a);
            if (e.kind == Expression::Kind::negate) {
                result = arithmetic(c, '-', number_value(0), value);
            } else {
                result = i == 0 ? std::move(value) : arithmetic(c, e.operators[i - 1], result, value);
            }
        }
        return value_argument(std::move(result));
    }
    }
    return Argument{};
}

// The value a formula leaves in its cell.
Value formula_value(Calculation& c, const ParsedFormula& parsed) {
    if (!parsed.error.empty()) {
        note(c, parsed.error);
        return error_value(parsed.error_value);
    }
    Argument result = evaluate(c, parsed.expression);
    if (result.kind == Argument::Kind::reference) {
        if (auto failed = calculate_reference(c, result)) {
            return *failed;
        }
    }
    return result.kind == Argument::Kind::omitted ? Value{} : value_of(c, result);
}

// Calculates a pending cell's formula (`parsed`, else read from the cell) into the
// cell; false, and the cell left pending, when a calculation thread met a cell that is
// not calculated yet.
bool calculate_into(Calculation& outer, CellAddress address, Cell& cell, const ParsedFormula* parsed) {
    // On the heap: formulas reaching formulas nest these calls deeply.
    std::unique_ptr<ParsedFormula> read;
    if (parsed == nullptr) {
        read = std::make_unique<ParsedFormula>(parse_formula(cell.formula));
        parsed = read.get();
    }
    Calculation c{outer.host, outer.sheet, address, outer.depth, {}, outer.status};
    cell.state = CellState::evaluating;
    const Value value = formula_value(c, *parsed);
    if (c.uncalculated) {
        cell.state = CellState::pending;
        return false;
    }
    // A worksheet function may have written over this very cell; what it wrote stays.
    if (cell.state == CellState::evaluating) {
        cell.value = value;
        cell.message = c.message;
        cell.state = CellState::done;
    }
    return true;
}

}  // namespace

bool calculate_cell(Host& host, Sheet& sheet, CellAddress address, Cell& cell, const CalculationStatus* status,
                    const ParsedFormula* parsed) {
    if (cell.state != CellState::pending) {
        return true;
    }
    int depth = 0;
    Calculation c{host, sheet, std::nullopt, depth, {}, status};
    return calculate_into(c, address, cell, parsed);
}

Evaluation evaluate_formula(Host& host, Sheet& sheet, std::string_view formula, std::optional<CellAddress> caller) {
    int depth = 0;
    Calculation c{host, sheet, caller, depth, {}};
    Evaluation result;
    result.value = formula_value(c, parse_formula(formula));
    result.message = c.message;
    return result;
}

Evaluation evaluate_formula(Host& host, std::string_view formula) {
    Sheet sheet;
    return evaluate_formula(host, sheet, formula);
}
