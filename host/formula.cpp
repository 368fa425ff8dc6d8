#include "host/formula.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "xloper/xloper12.h"
#include "host/text.h"

namespace {

// Deeper nesting than Excel's own limit of 64 levels is refused before the parser's
// recursion could exhaust the stack.
constexpr int max_depth = 100;

struct Failure {
    std::string message;
    std::int32_t value;
};

struct Parser {
    std::string_view text;
    std::size_t at = 0;
    int depth = 0;

    [[noreturn]] void fail(const std::string& what, std::int32_t value = xlerrName) const {
        throw Failure{what + " at column " + std::to_string(at + 1), value};
    }

    void skip_spaces() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
    }

    char peek() {
        skip_spaces();
        return at < text.size() ? text[at] : '\0';
    }

    bool take(char c) {
        if (peek() == c) {
            ++at;
            return true;
        }
        return false;
    }

    static bool word_character(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
    }

    static Expression binary(char op, Expression left, Expression right) {
        Expression e;
        e.kind = Expression::Kind::binary;
        e.op = op;
        e.operands.push_back(std::move(left));
        e.operands.push_back(std::move(right));
        return e;
    }

    Expression expression() {
        if (++depth > max_depth) {
            fail("formula nested too deeply");
        }
        Expression e = concatenation();
        --depth;
        return e;
    }

    // One precedence level: operands of the next tighter level joined, left to right, by
    // any of `operators`.
    Expression left_associative(std::string_view operators, Expression (Parser::*operand)()) {
        Expression left = (this->*operand)();
        for (char c = peek(); operators.find(c) != std::string_view::npos; c = peek()) {
            ++at;
            left = binary(c, std::move(left), (this->*operand)());
        }
        return left;
    }

    Expression concatenation() { return left_associative("&", &Parser::additive); }
    Expression additive() { return left_associative("+-", &Parser::multiplicative); }
    Expression multiplicative() { return left_associative("*/", &Parser::power); }
    Expression power() { return left_associative("^", &Parser::unary); }

    Expression unary() {
        if (take('-')) {
            if (++depth > max_depth) {
                fail("formula nested too deeply");
            }
            Expression e;
            e.kind = Expression::Kind::negate;
            e.operands.push_back(unary());
            --depth;
            return e;
        }
        if (take('+')) {
            return unary();
        }
        return primary();
    }

    Expression primary() {
        const char c = peek();
        if (c == '(') {
            ++at;
            Expression e = expression();
            if (!take(')')) {
                fail("missing )");
            }
            return e;
        }
        if (c == '"') {
            return text_constant();
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            return number();
        }
        if (word_character(c)) {
            return word();
        }
        fail(c == '\0' ? std::string("formula ends too early") : "unexpected '" + std::string(1, c) + "'");
    }

    Expression number() {
        const std::size_t start = at;
        while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) {
            ++at;
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            std::size_t exponent = at + 1;
            if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
                ++exponent;
            }
            if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
                at = exponent;
                while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
                    ++at;
                }
            }
        }
        Expression e;
        e.kind = Expression::Kind::number;
        const auto parsed = std::from_chars(text.data() + start, text.data() + at, e.number);
        if (parsed.ptr != text.data() + at || (parsed.ec != std::errc() && parsed.ec != std::errc::result_out_of_range)) {
            at = start;
            fail("malformed number");
        }
        if (!std::isfinite(e.number) || parsed.ec == std::errc::result_out_of_range) {
            at = start;
            fail("number out of range", xlerrNum);
        }
        if (at < text.size() && word_character(text[at])) {
            fail("malformed number");
        }
        return e;
    }

    Expression text_constant() {
        ++at;
        std::string value;
        for (;;) {
            if (at >= text.size()) {
                fail("text without its closing quote");
            }
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    value += '"';
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            value += text[at++];
        }
        Expression e;
        e.kind = Expression::Kind::text;
        e.text = from_utf8(value);
        return e;
    }

    Expression word() {
        const std::size_t start = at;
        while (at < text.size() && word_character(text[at])) {
            ++at;
        }
        const std::string_view name = text.substr(start, at - start);
        if (peek() == '(') {
            if (name.find('$') != std::string_view::npos) {
                at = start;
                fail("malformed function name");
            }
            return call(std::string(name));
        }
        if (at < text.size() && text[at] == '!') {
            at = start;
            fail("references to other sheets are not supported", xlerrRef);
        }
        std::string upper(name);
        for (char& ch : upper) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        if (upper == "TRUE" || upper == "FALSE") {
            Expression e;
            e.kind = Expression::Kind::boolean;
            e.number = upper == "TRUE" ? 1 : 0;
            return e;
        }
        Expression e;
        e.kind = Expression::Kind::reference;
        e.range.first = address(name, start);
        e.range.last = e.range.first;
        if (at < text.size() && text[at] == ':') {
            const std::size_t second = ++at;
            while (at < text.size() && word_character(text[at])) {
                ++at;
            }
            const CellAddress last = address(text.substr(second, at - second), second);
            e.range = CellRange{{std::min(e.range.first.row, last.row), std::min(e.range.first.column, last.column)},
                                {std::max(e.range.first.row, last.row), std::max(e.range.first.column, last.column)}};
        }
        return e;
    }

    // A cell address, or the reason why the word is none.
    CellAddress address(std::string_view word, std::size_t start) {
        if (const auto a = parse_cell_address(word)) {
            return *a;
        }
        std::size_t i = word.empty() || word[0] != '$' ? 0 : 1;
        const std::size_t letters = i;
        while (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i]))) {
            ++i;
        }
        if (i < word.size() && word[i] == '$') {
            ++i;
        }
        const std::size_t digits = i;
        while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) {
            ++i;
        }
        at = start;
        if (i == word.size() && letters < digits && digits < word.size()) {
            fail("reference " + std::string(word) + " is outside the sheet (A1:XFD1048576)", xlerrRef);
        }
        fail(word.empty() ? std::string("missing cell reference") : "unknown name " + std::string(word));
    }

    Expression call(std::string name) {
        Expression e;
        e.kind = Expression::Kind::call;
        e.name = std::move(name);
        take('(');
        if (take(')')) {
            return e;
        }
        for (;;) {
            const char c = peek();
            if (c == ';' || c == ',' || c == ')') {
                e.operands.emplace_back();  // omitted
            } else {
                e.operands.push_back(expression());
            }
            if (take(';') || take(',')) {
                continue;
            }
            if (take(')')) {
                return e;
            }
            fail(peek() == '\0' ? std::string("missing )") : "expected ; or ) in the arguments of " + e.name);
        }
    }
};

}  // namespace

ParsedFormula parse_formula(std::string_view text) {
    ParsedFormula result;
    Parser parser{text};
    try {
        parser.take('=');
        if (parser.peek() == '\0') {
            parser.fail("empty formula");
        }
        result.expression = parser.expression();
        if (parser.peek() != '\0') {
            parser.fail("unexpected '" + std::string(1, parser.peek()) + "'");
        }
    } catch (const Failure& failure) {
        result.error = failure.message;
        result.error_value = failure.value;
    }
    return result;
}
