/*
 * Drives one add-in the way Excel does: loads it, gives it the callback, opens it, calls its
 * registered functions and unloads it. A load makes its host the process-wide one that answers
 * callbacks, and that role ends at unload, so a second load is refused in between. call_registered
 * turns arguments into doubles and records according to the type text, calls the procedure through
 * a matching function pointer, and passes a returned record to take_result, which copies the value
 * before giving the memory back. The call site is kept per thread, while the host is shared by all
 * threads.
 */
#include "host/host.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "host/callback.h"
#include "host/text.h"

namespace {

// One pointer for the whole process, so calculation threads reach the same host. start_addin sets
// it; a failed open or unload_addin clears it.
Host* current_host = nullptr;
thread_local CallSite* call_site = nullptr;

using AutoFunction = int(XLL_CALL*)();
using AutoFree = void(XLL_CALL*)(XLOPER12*);
using ManagerInfo = XLOPER12*(XLL_CALL*)(XLOPER12*);
using SetEntryPoint = void(XLL_CALL*)(Excel12Callback);

// Null when no library is loaded or the export is missing, so callers test before calling. The
// cast is unchecked: F must match the exported function's signature and calling convention.
template <class F>
F entry_point(const Host& host, const char* name) {
    return host.library == nullptr ? nullptr : reinterpret_cast<F>(find_procedure(host.library, name));
}

// An ASCII name in lower case; empty when the name is not all ASCII.
template <class Text>
std::string folded_ascii(const Text& name) {
    std::string folded;
    folded.reserve(name.size());
    for (const auto c : name) {
        // The cast turns a negative char into a very large number, so UTF-8 bytes above 0x7F are
        // caught whether char is signed or not, as are UTF-16 units. One such character empties
        // the whole result, since a partly folded name could match the wrong function.
        if (static_cast<char32_t>(c) >= 0x80) {
            return {};
        }
        folded.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    }
    return folded;
}

// The trailing marks of a type text: # macro-sheet equivalent, ! volatile, $ thread-safe.
bool is_mark(char16_t c) { return c == u'#' || c == u'!' || c == u'$'; }

// Strips from the end only: "QBB$!" gives "QBB", while a mark followed by a letter stays and later
// makes type_text_arity refuse the text. The result is a view, so the text passed in must outlive
// it.
std::u16string_view without_marks(std::u16string_view type_text) {
    while (!type_text.empty() && is_mark(type_text.back())) {
        type_text.remove_suffix(1);
    }
    return type_text;
}

// Calls a procedure with the argument list its type text gives, built up one
// argument at a time so that each double and each pointer goes where the platform's
// calling convention puts it.
constexpr std::size_t max_arguments = 6;
using CallArgument = std::variant<double, XLOPER12*>;

// Each step moves one argument from the run-time list into the compile-time pack A, its type
// chosen by what the variant holds. For a double followed by a record, the last step calls through
// R(double, XLOPER12*). The recursion stops at max_arguments, which bounds the signatures the
// compiler must generate; a longer list would be cut short, so type_text_arity refuses such type
// texts beforehand.
template <class R, class... A>
R invoke(Procedure procedure, const std::vector<CallArgument>& arguments, A... passed) {
    if constexpr (sizeof...(A) < max_arguments) {
        constexpr std::size_t i = sizeof...(A);
        if (i < arguments.size()) {
            if (const double* x = std::get_if<double>(&arguments[i])) {
                return invoke<R>(procedure, arguments, passed..., *x);
            }
            return invoke<R>(procedure, arguments, passed..., std::get<XLOPER12*>(arguments[i]));
        }
    }
    return reinterpret_cast<R(XLL_CALL*)(A...)>(procedure)(passed...);
}

// The first message wins, so a cause already noted is not overwritten by a later consequence. A
// null pointer means the caller wants no reason.
void set_message(std::string* message, std::string text) {
    if (message != nullptr && message->empty()) {
        *message = std::move(text);
    }
}

}  // namespace

// The live blocks are checked besides the two pairs of counts, because texts and arrays could
// remain even when the record counts agree. Foreign frees and unknown calls do not affect the
// answer.
bool records_balanced(const RecordStats& stats) {
    return stats.dll_records_returned == stats.dll_records_freed &&
           stats.host_records_filled == stats.host_records_freed && stats.host_blocks_live == 0;
}

Host* active_host() { return current_host; }

CallSite* current_call_site() { return call_site; }

// Saves the site that was current, so a call entered inside another gives the outer one back when
// it ends. The objects must end in reverse order of creation, on the thread that made them, and
// `site` must outlive its object.
EnteredCall::EnteredCall(CallSite& site) : outer_(call_site) { call_site = &site; }

EnteredCall::~EnteredCall() { call_site = outer_; }

Host::~Host() { unload_addin(*this); }

namespace {

// Makes `host` the one that answers callbacks while `open` loads the add-in (which may
// call back while it loads).
template <class Open>
bool start_addin(Host& host, std::string& error, Open open) {
    // Both refusals come before any state changes, so a rejected load leaves the add-in already
    // loaded, and the host answering it, as they were.
    if (current_host != nullptr) {
        error = "another add-in is loaded";
        return false;
    }
    if (host.library != nullptr) {
        error = "this host has an add-in loaded";
        return false;
    }
    current_host = &host;
    host.library = open();
    // `open` supplies the error text here. The pointer must be cleared, or later loads would be
    // refused as if an add-in were still present.
    if (host.library == nullptr) {
        current_host = nullptr;
        return false;
    }
    return true;
}

void hand_over_callback(Host& host) {
    host.auto_free = find_procedure(host.library, "xlAutoFree12");
    // Excel hands over its callback when the add-in asks for it (decorated on 32-bit).
    auto set_entry = entry_point<SetEntryPoint>(host, "SetExcel12EntryPt");
    if (set_entry == nullptr) {
        set_entry = entry_point<SetEntryPoint>(host, "_SetExcel12EntryPt@4");
    }
    if (set_entry != nullptr) {
        set_entry(&MdCallBack12);
    }
}

}  // namespace

bool load_addin(Host& host, const std::string& path, std::string& error) {
    if (!start_addin(host, error, [&] { return open_library(path, error); })) {
        return false;
    }
    host.opened_as = path;
    host.addin_path = library_path(host.library, path);
    hand_over_callback(host);
    return true;
}

bool load_program_as_addin(Host& host, std::u16string addin_path, std::string& error) {
    if (!start_addin(host, error, [&] { return open_program(error); })) {
        return false;
    }
    host.addin_path = std::move(addin_path);
    hand_over_callback(host);
    return true;
}

int auto_open(Host& host) {
    const auto open = entry_point<AutoFunction>(host, "xlAutoOpen");
    if (open == nullptr) {
        return 0;
    }
    // Set before the call, so that unloading runs xlAutoClose whatever xlAutoOpen returns. Without
    // an xlAutoOpen export the flag stays false, and unload_addin skips xlAutoClose.
    host.open = true;
    return open();
}

int auto_close(Host& host) {
    const auto close = entry_point<AutoFunction>(host, "xlAutoClose");
    // Cleared even when there is no xlAutoClose, so an explicit close followed by unload_addin
    // does not close twice.
    host.open = false;
    return close == nullptr ? 0 : close();
}

// Does nothing when no library is loaded, so the destructor may follow an explicit unload. The
// order matters: xlAutoClose is code inside the library and may call back, so it runs while the
// library is loaded and current_host still points here.
void unload_addin(Host& host) {
    if (host.library == nullptr) {
        return;
    }
    if (host.open) {
        auto_close(host);
    }
    close_library(host.library);
    host.library = nullptr;
    host.auto_free = nullptr;
    if (current_host == &host) {
        current_host = nullptr;
    }
    // Whatever the add-in did not free dies with the host; the counts keep the leak.
    host.filled.blocks.clear();
}

// Names with non-ASCII characters match exactly or not at all, since their folded form is empty.
// The pointer leads into the registrations vector and is invalid once that vector reallocates.
const RegisteredFunction* find_registration(const Host& host, std::string_view name) {
    if (const auto exact = host.by_name.find(name); exact != host.by_name.end()) {
        return &host.registrations[exact->second];
    }
    const std::string folded = folded_ascii(name);
    const auto found = folded.empty() ? host.by_folded_name.end() : host.by_folded_name.find(folded);
    return found == host.by_folded_name.end() ? nullptr : &host.registrations[found->second];
}

// Rebuilds both maps from scratch. They hold positions rather than pointers, so they survive
// growth of the vector, but a change of `active` or of a shown name needs a new call.
void index_registrations(Host& host) {
    host.by_name.clear();
    host.by_folded_name.clear();
    // In order, so that of two names equal but for case the later registration wins.
    for (std::size_t i = 0; i < host.registrations.size(); ++i) {
        const RegisteredFunction& r = host.registrations[i];
        // Argument 3 is the name formulas use; a registration without one cannot be looked up.
        if (!r.active || r.arguments.size() <= 3 || r.arguments[3].text.empty()) {
            continue;
        }
        const std::u16string& shown = r.arguments[3].text;
        // With "Foo" registered first and "FOO" later, each is still found by its exact spelling,
        // while "foo" gives the later one.
        host.by_name[to_utf8(shown)] = i;
        if (std::string folded = folded_ascii(shown); !folded.empty()) {
            host.by_folded_name[std::move(folded)] = i;
        }
    }
}

// A missing argument and one that is not text both read as empty, so callers need no check of
// their own.
std::u16string registration_text(const RegisteredFunction& registration, std::size_t index) {
    if (index >= registration.arguments.size() || registration.arguments[index].kind != ValueKind::text) {
        return u"";
    }
    return registration.arguments[index].text;
}

bool thread_safe(const RegisteredFunction& registration) {
    const std::u16string type_text = registration_text(registration, 2);
    const std::u16string_view letters = without_marks(type_text);
    // The search starts where the letters end, so just the trailing marks count: for "QBBUQ$" it
    // starts at position 5 and finds the mark there.
    return type_text.find(u'$', letters.size()) != std::u16string::npos;
}

std::u16string type_letters(const RegisteredFunction& registration) {
    return std::u16string(without_marks(registration_text(registration, 2)));
}

// Position 0 of the type text is the result, hence the shift by one: in "QBBUQ", argument 2 is the
// letter at position 3, U.
bool passes_reference(const RegisteredFunction& registration, std::size_t argument) {
    const std::u16string_view type_text =
        registration.arguments.size() > 2 ? std::u16string_view(registration.arguments[2].text) : u"";
    return argument + 1 < type_text.size() && type_text[argument + 1] == u'U';
}

Value take_result(Host& host, XLOPER12* result, std::string* message) {
    if (result == nullptr) {
        set_message(message, "the add-in returned no record");
        return error_value(xlerrValue);
    }
    // The value must be taken before either branch below, as both may release the memory the
    // record points to.
    std::optional<Value> value = record_value(*result);
    if (!value) {
        set_message(message, "the add-in returned a record of type " + std::to_string(result->xltype) +
                                 " that a cell cannot hold");
        value = error_value(xlerrValue);
    }
    if ((result->xltype & xlbitDLLFree) != 0) {
        const auto free = reinterpret_cast<AutoFree>(host.auto_free);
        if (free != nullptr) {
            free(result);
        }
        with_records(host, [&](RecordStats& stats, FilledRecords&) {
            // A flagged record counts as returned even when the add-in has no xlAutoFree12. The
            // freed count then falls behind, and records_balanced reports the leak.
            ++stats.dll_records_returned;
            stats.dll_records_freed += free != nullptr ? 1 : 0;
        });
    } else if ((result->xltype & xlbitXLFree) != 0) {
        // Memory the host handed out, given back inside a result.
        release_host_record(host, result);
    }
    return *value;
}

Value addin_manager_info(Host& host, const Value& action) {
    // `storage` holds memory the record may point into, so it has to live until the add-in has
    // answered.
    RecordStorage storage;
    XLOPER12 record{};
    set_value_record(record, action, storage);
    return addin_manager_info(host, record);
}

Value addin_manager_info(Host& host, XLOPER12 action) {
    const auto info = entry_point<ManagerInfo>(host, "xlAddInManagerInfo12");
    return info == nullptr ? error_value(xlerrValue) : take_result(host, info(&action));
}

// Accepts B or Q as the result and B, Q or U for up to six arguments. "QBBUQ$" gives 4 and "B"
// gives 0; "UB" gives -1, because a result cannot be U.
int type_text_arity(std::u16string_view type_text) {
    const std::u16string_view letters = without_marks(type_text);
    if (letters.empty() || (letters[0] != u'B' && letters[0] != u'Q') || letters.size() - 1 > max_arguments) {
        return -1;
    }
    for (char16_t letter : letters.substr(1)) {
        if (letter != u'B' && letter != u'Q' && letter != u'U') {
            return -1;
        }
    }
    return static_cast<int>(letters.size() - 1);
}

Value to_number(const Value& value) {
    switch (value.kind) {
    case ValueKind::empty:
        return number_value(0);
    case ValueKind::number:
    case ValueKind::error:
        return value;
    case ValueKind::boolean:
        return number_value(value.number);
    case ValueKind::text:
        break;
    }
    std::string text = to_utf8(value.text);
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return error_value(xlerrValue);
    }
    // Just the outer spaces go: " 50% " becomes "50%" and then 0.5, but "50 %" leaves "50 " after
    // the sign is removed and is refused for its trailing space.
    text = text.substr(first, last - first + 1);
    const bool percent = text.back() == '%';
    if (percent) {
        text.pop_back();
    }
    // from_chars does not accept a leading plus, so it is skipped by hand.
    const std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    double x = 0;
    const auto parsed = std::from_chars(text.data() + start, text.data() + text.size(), x);
    // The whole text must be consumed, so "12abc" fails, and a lone "+" or "%" has nothing left to
    // read. The finiteness test is needed because from_chars also reads "inf" and "nan".
    if (start == text.size() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() ||
        !std::isfinite(x)) {
        return error_value(xlerrValue);
    }
    return number_value(percent ? x / 100 : x);
}

// The calling sheet is tried first, so its own id resolves even when no workspace is set.
const Sheet* sheet_with_id(const Host& host, const Sheet* calling, std::uintptr_t id) {
    if (calling != nullptr && calling->id == id) {
        return calling;
    }
    if (host.workspace != nullptr) {
        for (const Sheet& sheet : host.workspace->sheets) {
            if (sheet.id == id) {
                return &sheet;
            }
        }
    }
    return nullptr;
}

Value call_registered(Host& host, const RegisteredFunction& registration, const std::vector<Argument>& arguments,
                      std::string* message) {
    const std::u16string type_text = registration_text(registration, 2);
    const std::string name = to_utf8(registration_text(registration, 3));
    // These checks come before any record is built. The arity also bounds the loop below, which
    // keeps trailing marks from being read as argument letters.
    const int arity = type_text_arity(type_text);
    if (arity < 0) {
        set_message(message, "the host cannot call " + name + " of type text \"" + to_utf8(type_text) + "\"");
        return error_value(xlerrValue);
    }
    if (static_cast<int>(arguments.size()) > arity) {
        set_message(message, name + " takes " + std::to_string(arity) + " argument" + (arity == 1 ? "" : "s") +
                                 ", " + std::to_string(arguments.size()) + " given");
        return error_value(xlerrValue);
    }
    if (registration.procedure == nullptr) {
        set_message(message, name + " is not exported by the add-in");
        return error_value(xlerrValue);
    }
    // Stands in when no call site names a sheet, so references without a sheet of their own still
    // have one to read from.
    const Sheet empty_sheet;
    CallSite* const site = current_call_site();
    const Sheet& sheet = site != nullptr && site->sheet != nullptr ? *site->sheet : empty_sheet;
    // Owns the records whose addresses go into `call`, so it must stay alive until the result has
    // been taken.
    ArgumentRecords records;
    std::vector<CallArgument> call;
    for (int i = 0; i < arity; ++i) {
        const char16_t letter = type_text[i + 1];
        const Argument omitted;
        // Arguments left off the end are treated as omitted ones: with "QBB" and one argument
        // given, the second B receives 0.
        const Argument& argument = i < static_cast<int>(arguments.size()) ? arguments[i] : omitted;
        const Sheet& cells = argument.sheet != nullptr ? *argument.sheet : sheet;
        // A union of areas has no one value, nor one block of values.
        const bool one_area = argument.areas.empty();
        if (letter == u'B') {
            Value value = argument.value;
            if (argument.kind == Argument::Kind::reference) {
                value = single_cell(argument.range) && one_area ? cell_value(cells, argument.range.first)
                                                                : error_value(xlerrValue);
            }
            const Value number = to_number(value);
            if (number.kind == ValueKind::error) {
                // Excel does not call a function whose number argument is an error.
                if (value.kind == ValueKind::text) {
                    set_message(message, "argument " + std::to_string(i + 1) + " of " + name + " is not a number");
                }
                // Stops at the first bad number argument, from left to right, and its error
                // becomes the result; later arguments are not examined.
                return number;
            }
            call.emplace_back(argument.kind == Argument::Kind::omitted ? 0.0 : number.number);
            continue;
        }
        XLOPER12* record = new_record(records);
        if (argument.kind == Argument::Kind::omitted) {
            set_missing_record(*record);
        } else if (argument.kind == Argument::Kind::value) {
            set_value_record(*record, argument.value, records.storage);
        } else if (letter == u'U' && argument.as_sheet_reference()) {
            std::vector<CellRange> areas{argument.range};
            areas.insert(areas.end(), argument.areas.begin(), argument.areas.end());
            set_sheet_reference_record(*record, cells.id, areas, records.storage);
        } else if (letter == u'U') {
            set_reference_record(*record, argument.range);
        } else if (!one_area) {
            // Unlike for B, the function is still called and receives #VALUE! as its argument.
            set_value_record(*record, error_value(xlerrValue), records.storage);
        } else if (single_cell(argument.range)) {
            // One cell arrives as a plain value, not as a 1 by 1 array.
            set_value_record(*record, cell_value(cells, argument.range.first), records.storage);
        } else if (cell_count(argument.range) <= max_multi_cells) {
            // Both ends of a range belong to it, hence the added 1: A1:B4 gives 4 rows and 2
            // columns.
            set_multi_record(*record, range_values(cells, argument.range),
                             argument.range.last.row - argument.range.first.row + 1,
                             argument.range.last.column - argument.range.first.column + 1, records.storage);
        } else {
            set_message(message, "range " + range_name(argument.range) + " is too large to pass as values");
            return error_value(xlerrValue);
        }
        call.emplace_back(record);
    }
    // A B function returns a bare double, so there is no record to give back.
    if (type_text[0] == u'B') {
        const double x = invoke<double>(registration.procedure, call);
        return std::isfinite(x) ? number_value(x) : error_value(xlerrNum);
    }
    // The result is taken before the uncalculated test, so that a record about to be discarded is
    // still released and counted.
    Value result = take_result(host, invoke<XLOPER12*>(registration.procedure, call), message);
    if (site != nullptr && site->uncalculated) {
        // Excel discards the answer of a call that met an uncalculated cell.
        return error_value(xlerrValue);
    }
    return result;
}
