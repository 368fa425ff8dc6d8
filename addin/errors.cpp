// Catalogue texts and the conversion of failures into cell results.
#include "addin/errors.h"

#include "addin/module_state.h"
#include "addin/xl_values.h"
#include "resources/catalogue.h"

namespace {

// The characters the C library classes as space in its default locale.
constexpr bool is_white_space(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// #VALUE! from a constant record. It carries no xlbitDLLFree, so Excel copies it and
// never hands it to xlAutoFree12; nothing ever writes it.
XLOPER12* constant_value_error() noexcept {
    static constinit XLOPER12 record{.val = {.err = xlerrValue}, .xltype = xltypeErr};
    return &record;
}

}  // namespace

std::u16string trim_white_space(std::u16string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_white_space(text[first])) {
        ++first;
    }
    while (last > first && is_white_space(text[last - 1])) {
        --last;
    }
    return std::u16string(text.substr(first, last - first));
}

std::u16string load_message(int id) {
    return trim_white_space(resources::catalogue_text(module_handle.load(), static_cast<unsigned>(id),
                                                     message_language.load()));
}

void check(bool condition, int id) {
    if (!condition) {
        throw XLutil::Exception(load_message(id));
    }
}

XLOPER12* error_result(const XLutil::Exception& e) {
    return make_text_result(e.text);
}

XLOPER12* unspecified_error_result() noexcept {
    try {
        return make_text_result(load_message(message::unspecified_error));
    } catch (...) {
        // Not even the text could be built (memory exhausted).
        return constant_value_error();
    }
}

XLOPER12* uncalculated_result() noexcept { return constant_value_error(); }
