// The one route of expected failures: check -> XLutil::Exception -> the cell's text.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "xloper/xloper12.h"
#include "resources/message_ids.h"

namespace XLutil {
// Carries the complete catalogue text of a message.
struct Exception : std::exception {
    std::u16string text;
    explicit Exception(std::u16string message_text) : text(std::move(message_text)) {}
};
}  // namespace XLutil

// Raised when Excel answers a coercion with xlretUncalced: a thread-safe function met a
// cell that Excel has not calculated yet. The function returns at once; Excel discards
// its answer and calls it again once the cell has its value.
struct Uncalculated {};

// The catalogue text of `id` in the language fixed at load, trimmed.
std::u16string load_message(int id);

// `text` without the white space (space, tab, line breaks, vertical tab, form feed) at
// its front and back.
std::u16string trim_white_space(std::u16string_view text);

// Raises XLutil::Exception with the text of `id` when `condition` is false.
void check(bool condition, int id);

// A DLL-owned text record holding a copy of the exception's text.
XLOPER12* error_result(const XLutil::Exception& e);

// Text result of message::unspecified_error, for failures that are not XLutil::Exception.
XLOPER12* unspecified_error_result() noexcept;

// The answer to a call that Excel discards (see Uncalculated): #VALUE! in a constant
// record, with nothing to free.
XLOPER12* uncalculated_result() noexcept;

// Runs the body of a worksheet function that returns an XLOPER12: an
// XLutil::Exception becomes its text, Uncalculated the discarded answer, anything else
// message::unspecified_error; nothing escapes.
template <class Body>
XLOPER12* worksheet_guard(Body&& body) noexcept {
    try {
        return body();
    } catch (const Uncalculated&) {
        return uncalculated_result();
    } catch (const XLutil::Exception& e) {
        try {
            return error_result(e);
        } catch (...) {
            return unspecified_error_result();
        }
    } catch (...) {
        return unspecified_error_result();
    }
}
