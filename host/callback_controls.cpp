/*
 * Counts and optionally copies the add-in's calls, picks out those a test makes fail, and
 * overwrites released texts and arrays; the call functions share no state but the CallbackControls
 * passed in.
 */
#include "host/callback_controls.h"

#include <cstring>

std::vector<CallbackCall> calls_of(const CallbackControls& controls, int function) {
    std::vector<CallbackCall> found;
    for (const CallbackCall& call : controls.calls) {
        if (call.function == function) {
            found.push_back(call);
        }
    }
    return found;
}

std::optional<int> note_call(CallbackControls& controls, int function, int count, XLOPER12** arguments) {
    ++controls.counts[function];
    if (controls.keep_calls) {
        CallbackCall call{function, {}, {}};
        for (int i = 0; i < count; ++i) {
            call.types.push_back(arguments[i]->xltype);
            const std::optional<Value> value = record_value(*arguments[i]);
            call.arguments.push_back(value ? *value : error_value(xlerrValue));
        }
        controls.calls.push_back(std::move(call));
    }
    // Looked up after the counting and copying, so a call made to fail is still counted and, with
    // keep_calls, kept.
    const auto failing = controls.failing.find(function);
    if (failing == controls.failing.end()) {
        return std::nullopt;
    }
    return failing->second;
}

void poison_record(const XLOPER12& record) {
    constexpr int poison = 0xDE;
    switch (base_type(record)) {
    case xltypeStr:
        if (record.val.str != nullptr) {
            // The size comes from str[0] before memset destroys it: a text of 5 gives 7 units, the
            // length, the characters and one unit after them, which the buffer must have.
            std::memset(record.val.str, poison, (static_cast<std::size_t>(record.val.str[0]) + 2) * sizeof(char16_t));
        }
        break;
    case xltypeMulti:
        if (record.val.array.lparray != nullptr) {
            const std::size_t cells =
                static_cast<std::size_t>(record.val.array.rows) * static_cast<std::size_t>(record.val.array.columns);
            // Cells first: their text pointers lie in the array that the memset below overwrites.
            for (std::size_t i = 0; i < cells; ++i) {
                poison_record(record.val.array.lparray[i]);
            }
            std::memset(static_cast<void*>(record.val.array.lparray), poison, cells * sizeof(XLOPER12));
        }
        break;
    default:
        break;
    }
}
