// The worksheet functions, in the order they are registered with Excel, as the
// registration and the tests read them; the rows come from resources/worksheet_functions.inc.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "resources/message_ids.h"

// One worksheet function. `name` is both the exported procedure and the name shown in
// Excel; `type_text` is Excel's type text (result letter, then one letter per argument,
// then an optional mark); the ids name catalogue texts; unused argument helps are 0.
struct Registration {
    std::u16string_view name;
    std::u16string_view type_text;
    int arg_names_id;
    int help_id;
    std::array<int, 4> arg_help;
};

namespace registration_detail {

using namespace message;

// What ends a family's type text.
enum class Mark { plain, macro_sheet, thread_safe };

// A type text, kept in the family that owns it.
struct TypeText {
    std::array<char16_t, 8> letters{};
    std::size_t size = 0;
};

// The type text from the stringized result and "(B, B, U)" argument list: the letters
// in order, then the mark.
constexpr TypeText type_text(std::u16string_view result, std::u16string_view arguments, Mark mark) {
    TypeText text;
    for (const char16_t c : result) {
        text.letters[text.size++] = c;
    }
    for (const char16_t c : arguments) {
        if (c != u'(' && c != u')' && c != u',' && c != u' ') {
            text.letters[text.size++] = c;
        }
    }
    if (mark != Mark::plain) {
        text.letters[text.size++] = mark == Mark::macro_sheet ? u'#' : u'$';
    }
    return text;
}

// What every function of one family shares.
struct Family {
    TypeText type;
    int arg_names_id;
    std::array<int, 4> arg_help;
};

constexpr Registration row(std::u16string_view name, int help_id, const Family& family) {
    return {name, {family.type.letters.data(), family.type.size}, family.arg_names_id, help_id, family.arg_help};
}

#define REGISTRATION_BRACED(...) {__VA_ARGS__}
#define FAMILY(family, result, arguments, argument_names, argument_helps, mark)                          \
    inline constexpr Family family{type_text(u"" #result, u"" #arguments, Mark::mark), argument_names, \
                                   REGISTRATION_BRACED argument_helps};
#include "resources/worksheet_functions.inc"
#undef REGISTRATION_BRACED

}  // namespace registration_detail

inline constexpr std::array registration_table{
#define WORKSHEET_FUNCTION(name, family, help) \
    registration_detail::row(u"" #name, message::help, registration_detail::family),
#include "resources/worksheet_functions.inc"
};

// Number of arguments in a type text: its letters after the result, without the mark.
constexpr std::size_t argument_count(std::u16string_view type_text) {
    std::size_t letters = type_text.size();
    if (letters > 0 && (type_text.back() == u'#' || type_text.back() == u'$')) {
        --letters;
    }
    return letters > 0 ? letters - 1 : 0;
}

// Number of argument helps of a row: the non-zero ids, which come first.
constexpr std::size_t argument_help_count(const Registration& row) {
    std::size_t count = 0;
    while (count < row.arg_help.size() && row.arg_help[count] != 0) {
        ++count;
    }
    return count;
}

static_assert([] {
    for (const Registration& r : registration_table) {
        if (argument_count(r.type_text) != argument_help_count(r)) {
            return false;
        }
    }
    return true;
}(), "every argument needs exactly one help text");
