/*
 * Turns formula text into an Expression tree by recursive descent. parse_formula checks the
 * length, skips a leading = and runs a Parser, whose position moves through the text while each
 * level of operator precedence calls the next tighter one, down to primary, which tells constants,
 * references, calls and parentheses apart by their first character. A syntax error or too deep a
 * nesting throws a Failure; parse_formula catches it and hands callers an error text and value in
 * the result instead. beyond_formula_limits runs the same parse but reports only a broken limit.
 */
#include "host/formula.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "xloper/xloper12.h"
#include "host/text.h"

namespace {

// Carries an error from any depth of the recursion up to parse_formula. `value` is the error the
// formula evaluates to; `beyond_limits` tells a formula nested too deeply from one that is merely
// malformed, a difference beyond_formula_limits relies on.
struct Failure {
    std::string message;
    std::int32_t value;
    bool beyond_limits = false;
};

// Reads one formula and is then done with: a Failure leaves `at` and `nesting` wherever they
// stood. The text is only viewed, so it must outlive the parser; `at` is a byte offset into it.
struct Parser {
    std::string_view text;
    std::size_t at = 0;
    int nesting = 0;

    // Columns count from 1. Methods that have already read ahead set `at` back before failing, so
    // that the message points at the start of the faulty word and not behind it.
    [[noreturn]] void fail(const std::string& what, std::int32_t value = xlerrName) const {
        throw Failure{what + " at column " + std::to_string(at + 1), value};
    }

    // One level deeper: a parenthesis, a function's arguments or a unary operator. The
    // parser recurses once per level, so the limit also guards its stack.
    void enter() {
        if (++nesting > max_formula_nesting) {
            throw Failure{"formula nested more than " + std::to_string(max_formula_nesting) +
                              " levels deep at column " + std::to_string(at + 1),
                          xlerrName, true};
        }
    }
    void leave() { --nesting; }

    void skip_spaces() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
    }

    // Moves `at` over blanks even though it takes no character. The '\0' given at the end matches
    // no operator or bracket, so the loops that test it stop there. Code that must keep the
    // characters of one token together, as in number and cells, reads text[at] instead.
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

    // The cast matters because isalnum is undefined for negative values, which the bytes of
    // non-ASCII text are where char is signed.
    static bool word_character(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
    }

    Expression expression() { return concatenation(); }

    // One precedence level: operands of the next tighter level joined, left to right, by
    // any of `operators`, kept side by side in one node however long the run.
    Expression left_associative(std::string_view operators, Expression (Parser::*operand)()) {
        Expression first = (this->*operand)();
        char c = peek();
        // Without an operator the operand goes up unwrapped, so a lone A1 is still a reference
        // after passing through all the levels.
        if (operators.find(c) == std::string_view::npos) {
            return first;
        }
        Expression run;
        run.kind = Expression::Kind::binary;
        run.operands.push_back(std::move(first));
        for (; operators.find(c) != std::string_view::npos; c = peek()) {
            ++at;
            // operators[i] stands between operands[i] and operands[i + 1]: 1-2+3 gives the
            // operands 1, 2, 3 and the operators "-+", which evaluation joins as (1-2)+3.
            run.operators += c;
            run.operands.push_back((this->*operand)());
        }
        return run;
    }

    // From the loosest level to the tightest. A sign binds tighter than ^, so -2^2 is (-2)^2 = 4,
    // and runs of ^ go left to right, so 2^3^2 is 8^2 = 64.
    Expression concatenation() { return left_associative("&", &Parser::additive); }
    Expression additive() { return left_associative("+-", &Parser::multiplicative); }
    Expression multiplicative() { return left_associative("*/", &Parser::power); }
    Expression power() { return left_associative("^", &Parser::unary); }

    Expression unary() {
        const char sign = peek();
        if (sign != '-' && sign != '+') {
            return primary();
        }
        // Each sign counts as a level because unary calls itself for the next one: --3 becomes two
        // nested negations. Entering before moving on keeps the column of the sign in a nesting
        // error.
        enter();
        ++at;
        Expression operand = unary();
        leave();
        // A plus leaves no node behind, so +A1 remains a reference that a function can receive as
        // such, while -A1 becomes a computed value.
        if (sign == '+') {
            return operand;
        }
        Expression e;
        e.kind = Expression::Kind::negate;
        e.operands.push_back(std::move(operand));
        return e;
    }

    Expression primary() {
        const char c = peek();
        if (c == '(') {
            enter();
            ++at;
            Expression e = expression();
            // Only directly inside parentheses does a separator after a reference join areas;
            // elsewhere it divides arguments. F((A1;B2)) thus has one argument and F(A1;B2) has
            // two.
            if (e.kind == Expression::Kind::reference && (peek() == ';' || peek() == ',')) {
                union_of_areas(e);
            }
            if (!take(')')) {
                fail("missing )");
            }
            leave();
            return e;
        }
        if (c == '\'' || c == '[') {
            return sheet_reference();
        }
        if (c == '"') {
            return text_constant();
        }
        // Must come before the word test, which accepts digits and dots too. A word therefore
        // never starts with either, and 1A is reported as a malformed number.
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
        // The e is taken only when digits follow, after an optional sign. In 1e+ it stays unread,
        // and the check for a word character behind the number then rejects it.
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
        // from_chars must use up the whole stretch: for 1.2.3 it stops at the second dot, which
        // makes the number malformed. Out of range is let through here because it gets #NUM! below
        // instead of #NAME?.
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
            // A doubled quote stands for one quote and does not end the text: "a""b" reads as a"b.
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
        // peek skips blanks, so SUM (A1) is a call as well. Testing for the parenthesis first also
        // means that a function may be called TRUE, or have a name that looks like a cell, such as
        // LOG10.
        if (peek() == '(') {
            if (name.find('$') != std::string_view::npos) {
                at = start;
                fail("malformed function name");
            }
            return call(std::string(name));
        }
        if (at < text.size() && text[at] == '!') {
            ++at;
            Expression e = cells();
            e.sheet = name;
            return e;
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
        // Goes back so that cells reads the word again, together with a colon and second address
        // that may follow it.
        at = start;
        return cells();
    }

    // A cell or a range of cells: A1, $B$7, A1:B4.
    Expression cells() {
        const std::size_t start = at;
        while (at < text.size() && word_character(text[at])) {
            ++at;
        }
        Expression e;
        e.kind = Expression::Kind::reference;
        e.range.first = address(text.substr(start, at - start), start);
        e.range.last = e.range.first;
        if (at < text.size() && text[at] == ':') {
            const std::size_t second = ++at;
            while (at < text.size() && word_character(text[at])) {
                ++at;
            }
            const CellAddress last = address(text.substr(second, at - second), second);
            // The corners may be written in any order: D2:B5 is stored as B2:D5. Code that walks a
            // range can thus count on `first` being its top left cell.
            e.range = CellRange{{std::min(e.range.first.row, last.row), std::min(e.range.first.column, last.column)},
                                {std::max(e.range.first.row, last.row), std::max(e.range.first.column, last.column)}};
        }
        return e;
    }

    // A reference that names its sheet in front of the '!': '[Book.xlsx]My Sheet'
    // quoted ('' for a quote inside), or [Book.xlsx]Sheet1 unquoted; a sheet name
    // without quotes reaches here only after a book.
    Expression sheet_reference() {
        const std::size_t start = at;
        std::string title;
        if (text[at] == '\'') {
            for (++at;; ++at) {
                if (at >= text.size()) {
                    at = start;
                    fail("sheet name without its closing quote");
                }
                if (text[at] == '\'') {
                    if (at + 1 < text.size() && text[at + 1] == '\'') {
                        title += '\'';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                title += text[at];
            }
        } else {
            const std::size_t close = text.find(']', at);
            if (close == std::string_view::npos) {
                fail("workbook name without its closing ]");
            }
            // The brackets stay in the title so that the quoted and the unquoted form are split by
            // the same code below.
            title = std::string(text.substr(at, close + 1 - at));
            at = close + 1;
            while (at < text.size() && word_character(text[at])) {
                title += text[at++];
            }
        }
        std::string book;
        std::string sheet = title;
        if (!title.empty() && title[0] == '[') {
            const std::size_t close = title.find(']');
            // For [Book.xlsx]My Sheet the ] is at index 10, so the book is the 9 characters from
            // index 1 and the sheet is all from index 11. A title that opens a bracket without
            // closing it gets an empty sheet name, which the next check refuses.
            book = title.substr(1, close == std::string::npos ? 0 : close - 1);
            sheet = close == std::string::npos ? std::string() : title.substr(close + 1);
        }
        if (book.find_first_of("[]") != std::string::npos || sheet.empty() ||
            sheet.find_first_of("[]:\\/?*") != std::string::npos || (title[0] == '[' && book.empty())) {
            at = start;
            fail("malformed sheet name " + title);
        }
        if (at >= text.size() || text[at] != '!') {
            fail("expected ! after the sheet name " + title);
        }
        ++at;
        // cells skips no blanks, so the address must follow the ! at once. It returns a fresh
        // Expression, hence the names are filled in afterwards.
        Expression e = cells();
        e.book = std::move(book);
        e.sheet = std::move(sheet);
        return e;
    }

    // (A1;C3:D4): the further areas after the first, all of one sheet.
    void union_of_areas(Expression& e) {
        while (take(';') || take(',')) {
            const std::size_t start = at;
            Expression area = expression();
            if (area.kind != Expression::Kind::reference || !same_name(area.book, e.book) ||
                !same_name(area.sheet, e.sheet)) {
                at = start;
                fail("a union of areas takes references of one sheet");
            }
            e.areas.push_back(area.range);
            // An area may itself be a union in parentheses; its areas are appended flat, so
            // (A1;(B2;C3)) holds A1 in `range` and B2, C3 in `areas`.
            e.areas.insert(e.areas.end(), area.areas.begin(), area.areas.end());
        }
    }

    // A cell address, or the reason why the word is none.
    CellAddress address(std::string_view word, std::size_t start) {
        if (const auto a = parse_cell_address(word)) {
            return *a;
        }
        // Reads the refused word again just to choose the error. A1048577 has the shape of an
        // address but lies below the last row, so it gets #REF!; XYZ has no digits and gets #NAME?
        // as an unknown name.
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
        enter();
        take('(');
        if (take(')')) {
            leave();
            return e;
        }
        for (;;) {
            // A separator or the closing parenthesis where an argument should start means an
            // omitted one, which keeps later arguments in their places: F(1;) has two operands and
            // F(;2) too, while F() was handled above and has none.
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
                leave();
                return e;
            }
            fail(peek() == '\0' ? std::string("missing )") : "expected ; or ) in the arguments of " + e.name);
        }
    }
};

}  // namespace

ParsedFormula parse_formula(std::string_view text) {
    ParsedFormula result;
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    std::size_t length = 0;
    for (const char c : text) {
        // Continuation bytes have the form 10xxxxxx: é is C3 A9, where C3 counts and A9 does not,
        // giving one character.
        length += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    if (length > max_formula_length) {
        result.error = "formula of " + std::to_string(length) + " characters, more than " +
                       std::to_string(max_formula_length);
        result.error_value = xlerrName;
        result.beyond_limits = true;
        return result;
    }
    Parser parser{text};
    try {
        parser.take('=');
        if (parser.peek() == '\0') {
            parser.fail("empty formula");
        }
        result.expression = parser.expression();
        // expression stops at the first thing it cannot join, so what is left over, such as the
        // second number in 1 2, has to be refused here.
        if (parser.peek() != '\0') {
            parser.fail("unexpected '" + std::string(1, parser.peek()) + "'");
        }
    } catch (const Failure& failure) {
        // An error about leftover text comes after the tree was stored; clearing it keeps a failed
        // result from carrying a usable expression.
        result.expression = Expression{};
        result.error = failure.message;
        result.error_value = failure.value;
        result.beyond_limits = failure.beyond_limits;
    }
    return result;
}

std::string beyond_formula_limits(std::string_view text) {
    // Only a formula with enough parentheses, calls and signs can nest that deep: most
    // are let through without reading them.
    std::size_t openings = 0;
    for (const char c : text) {
        // Each call of enter uses up one of these characters, so their number is an upper bound
        // for the depth. Counting a binary minus or a sign inside a text as well costs at most a
        // needless parse.
        openings += c == '(' || c == '-' || c == '+' ? 1 : 0;
    }
    // Bytes are never fewer than characters, so a size within the limit settles the length without
    // counting characters.
    if (openings <= static_cast<std::size_t>(max_formula_nesting) && text.size() <= max_formula_length) {
        return {};
    }
    ParsedFormula parsed = parse_formula(text);
    // Other syntax errors give an empty string here, since the formula breaks no limit.
    return parsed.beyond_limits ? std::move(parsed.error) : std::string();
}
