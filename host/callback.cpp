#include "host/callback.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "host/automation.h"
#include "host/host.h"
#include "host/text.h"

namespace {

// A coerced value: one value, or a block of cells.
struct Coerced {
    bool multi = false;      // more than one cell
    bool from_cells = false;  // a reference or an array, not a single value
    Value value;
    std::vector<Value> cells;
    int rows = 0;
    int columns = 0;
};

bool valid_reference(const XLREF12& r) {
    return r.rwFirst >= 0 && r.rwFirst <= r.rwLast && r.rwLast < max_rows && r.colFirst >= 0 &&
           r.colFirst <= r.colLast && r.colLast < max_columns;
}

CellRange range_of(const XLREF12& r) {
    return CellRange{{r.rwFirst + 1, r.colFirst + 1}, {r.rwLast + 1, r.colLast + 1}};
}

const Sheet empty_sheet;

// The sheet of the call running on this thread; an empty one outside a call.
const Sheet& calling_sheet() {
    const CallSite* site = current_call_site();
    return site != nullptr && site->sheet != nullptr ? *site->sheet : empty_sheet;
}

// The sheet an xltypeRef names by its id; null when no open sheet has that id.
const Sheet* referenced_sheet(const Host& host, const XLOPER12& reference) {
    const CallSite* site = current_call_site();
    return sheet_with_id(host, site != nullptr ? site->sheet : nullptr, reference.val.mref.idSheet);
}

// The cells a source record stands for: a reference's cells from its sheet, an
// array's cells, or a single value. Nothing when the record is not a value, or is a
// reference of several areas.
std::optional<Coerced> source_cells(const Host& host, const XLOPER12& source) {
    Coerced c;
    const std::uint32_t type = base_type(source);
    if (type == xltypeSRef || type == xltypeRef) {
        const Sheet* sheet = &calling_sheet();
        CellRange range{};
        if (type == xltypeRef) {
            const std::optional<std::vector<CellRange>> areas = sheet_reference_areas(source);
            if (!areas || areas->size() != 1) {
                return std::nullopt;
            }
            range = areas->front();
            sheet = referenced_sheet(host, source);
            if (sheet == nullptr) {
                c.value = error_value(xlerrRef);
                return c;
            }
        } else if (!valid_reference(source.val.sref.ref)) {
            c.value = error_value(xlerrRef);
            return c;
        } else {
            range = range_of(source.val.sref.ref);
        }
        if (cell_count(range) > max_multi_cells) {
            return std::nullopt;
        }
        c.multi = !single_cell(range);
        c.from_cells = true;
        c.rows = range.last.row - range.first.row + 1;
        c.columns = range.last.column - range.first.column + 1;
        c.cells = range_values(*sheet, range);
        c.value = c.cells.front();
        return c;
    }
    if (type == xltypeMulti) {
        const auto& array = source.val.array;
        if (array.rows < 1 || array.columns < 1 || array.lparray == nullptr ||
            static_cast<long long>(array.rows) * array.columns > max_multi_cells) {
            return std::nullopt;
        }
        c.multi = true;
        c.from_cells = true;
        c.rows = array.rows;
        c.columns = array.columns;
        for (long long i = 0; i < static_cast<long long>(array.rows) * array.columns; ++i) {
            const std::optional<Value> cell =
                base_type(array.lparray[i]) == xltypeMulti ? std::nullopt : record_value(array.lparray[i]);
            c.cells.push_back(cell ? *cell : error_value(xlerrValue));
        }
        c.value = c.cells.front();
        return c;
    }
    const std::optional<Value> value = record_value(source);
    if (!value) {
        return std::nullopt;
    }
    c.value = *value;
    c.rows = c.columns = 1;
    c.cells = {*value};
    return c;
}

std::uint32_t value_type(const Value& v) {
    switch (v.kind) {
    case ValueKind::empty:
        return xltypeNil;
    case ValueKind::number:
        return xltypeNum;
    case ValueKind::text:
        return xltypeStr;
    case ValueKind::boolean:
        return xltypeBool;
    case ValueKind::error:
        return xltypeErr;
    }
    return 0;
}

Value to_text(const Value& v) {
    switch (v.kind) {
    case ValueKind::empty:
        return text_value(u"");
    case ValueKind::number: {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v.number, std::chars_format::general, 15).ptr;
        return text_value(from_utf8(std::string_view(buffer, end - buffer)));
    }
    case ValueKind::boolean:
        return text_value(v.number != 0 ? u"TRUE" : u"FALSE");
    case ValueKind::text:
    case ValueKind::error:
        return v;
    }
    return v;
}

Value to_boolean(const Value& v) {
    switch (v.kind) {
    case ValueKind::empty:
        return boolean_value(false);
    case ValueKind::number:
    case ValueKind::boolean:
        return boolean_value(v.number != 0);
    case ValueKind::text: {
        std::string t = to_utf8(v.text);
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return std::toupper(ch); });
        return t == "TRUE" || t == "FALSE" ? boolean_value(t == "TRUE") : error_value(xlerrValue);
    }
    case ValueKind::error:
        return v;
    }
    return v;
}

// One value converted to the first type of `mask` that it can take: its own type when
// the mask holds it, else number, integer, boolean, text in that order. A value that
// converts to none gives its error, or #VALUE!.
XLOPER12 convert_value(const Value& v, std::uint32_t mask, RecordStorage& storage) {
    XLOPER12 out{};
    if ((mask & value_type(v)) != 0) {
        set_value_record(out, v, storage);
        return out;
    }
    if ((mask & (xltypeNum | xltypeInt)) != 0) {
        const Value n = to_number(v);
        if (n.kind == ValueKind::number && (mask & xltypeNum) != 0) {
            set_value_record(out, n, storage);
            return out;
        }
        if (n.kind == ValueKind::number) {
            // Excel's integer coercion drops the fraction; numbers beyond 32 bits do not fit.
            const double whole = std::trunc(n.number);
            if (whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()) {
                out.xltype = xltypeInt;
                out.val.w = static_cast<std::int32_t>(whole);
                return out;
            }
        }
    }
    if ((mask & xltypeBool) != 0 && to_boolean(v).kind == ValueKind::boolean) {
        set_value_record(out, to_boolean(v), storage);
        return out;
    }
    if ((mask & xltypeStr) != 0 && v.kind != ValueKind::error) {
        set_value_record(out, to_text(v), storage);
        return out;
    }
    set_value_record(out, v.kind == ValueKind::error ? v : error_value(xlerrValue), storage);
    return out;
}

// On a calculation thread, a reference that reaches a formula cell not yet calculated:
// Excel answers xlretUncalced and calls the function again once the cell has its value.
bool reaches_uncalculated_cell(const Host& host, const XLOPER12& source) {
    CallSite* site = current_call_site();
    if (site == nullptr || site->status == nullptr) {
        return false;
    }
    std::optional<CellRange> range;
    if (base_type(source) == xltypeSRef && valid_reference(source.val.sref.ref)) {
        range = range_of(source.val.sref.ref);
    } else if (const auto areas = sheet_reference_areas(source);
               areas && areas->size() == 1 && referenced_sheet(host, source) == site->sheet) {
        // Only the calculating sheet has cells that are being calculated now.
        range = areas->front();
    }
    if (!range || site->status->calculated(*range)) {
        return false;
    }
    site->uncalculated = true;
    return true;
}

// xlCoerce(source, [type mask]): references read from the sheet, then converted.
// Without a mask a reference becomes its value (a block of cells a multi).
int coerce(Host& host, int count, XLOPER12** arguments, XLOPER12& out, RecordStorage& storage) {
    if (count < 1 || count > 2) {
        return xlretInvCount;
    }
    std::uint32_t mask = 0;
    if (count == 2) {
        const XLOPER12& type = *arguments[1];
        if (base_type(type) == xltypeInt) {
            mask = static_cast<std::uint32_t>(type.val.w);
        } else if (base_type(type) == xltypeNum && type.val.num >= 0 && type.val.num < 65536) {
            mask = static_cast<std::uint32_t>(type.val.num);
        } else {
            return xlretInvXloper;
        }
    }
    if (reaches_uncalculated_cell(host, *arguments[0])) {
        ++host.uncalculated_answers;
        return xlretUncalced;
    }
    const std::optional<Coerced> source = source_cells(host, *arguments[0]);
    if (!source) {
        return xlretInvXloper;
    }
    const bool missing = base_type(*arguments[0]) == xltypeMissing;
    if (mask == 0) {
        mask = source->multi ? xltypeMulti : xltypeNum | xltypeStr | xltypeBool | xltypeErr | xltypeNil;
    }
    const bool single_value_as_array =
        !missing && source->value.kind != ValueKind::error && (mask & value_type(source->value)) == 0;
    if ((mask & xltypeMulti) != 0 && (source->from_cells || single_value_as_array)) {
        set_multi_record(out, source->cells, source->rows, source->columns, storage);
        return xlretSuccess;
    }
    if ((mask & xltypeMulti) != 0 && (mask & ~xltypeMulti) == 0) {
        // Only an array was wanted: an omitted argument or an error value is none.
        set_value_record(out, missing ? error_value(xlerrValue) : source->value, storage);
        return xlretSuccess;
    }
    // A block of cells has no single value (Excel would intersect with the caller).
    const bool reference = base_type(*arguments[0]) == xltypeSRef || base_type(*arguments[0]) == xltypeRef;
    const Value value = source->multi && reference ? error_value(xlerrValue) : source->value;
    out = convert_value(value, mask, storage);
    return xlretSuccess;
}

// The memory a filled record carries, by its type.
const void* record_memory(const XLOPER12& record) {
    switch (base_type(record)) {
    case xltypeStr:
        return record.val.str;
    case xltypeMulti:
        return record.val.array.lparray;
    case xltypeRef:
        return record.val.mref.lpmref;
    default:
        return nullptr;
    }
}

// Hands a result to the add-in and remembers it until the add-in frees it.
void fill(Host& host, XLOPER12* result, const XLOPER12& value, RecordStorage storage) {
    *result = value;
    with_records(host, [&](RecordStats& stats, FilledRecords& filled) {
        ++stats.host_records_filled;
        filled.add(result, record_memory(value), std::move(storage));
    });
}

int register_function(Host& host, int count, XLOPER12** arguments, XLOPER12* result) {
    RegisteredFunction registration;
    for (int i = 0; i < count; ++i) {
        const std::optional<Value> value = record_value(*arguments[i]);
        registration.arguments.push_back(value ? *value : error_value(xlerrValue));
    }
    const std::u16string procedure = registration_text(registration, 1);
    const std::u16string shown = registration_text(registration, 3);
    if (!procedure.empty() && host.library != nullptr && !host.controls.refused_procedures.contains(procedure)) {
        registration.procedure = find_procedure(host.library, to_utf8(procedure));
    }
    XLOPER12 answer{};
    if (registration.procedure == nullptr || shown.empty()) {
        // Excel refuses a function that the module does not export or that has no name.
        answer.xltype = xltypeErr;
        answer.val.err = xlerrValue;
    } else {
        for (RegisteredFunction& earlier : host.registrations) {
            if (earlier.active && registration_text(earlier, 3) == shown) {
                earlier.active = false;
            }
        }
        registration.id = host.next_register_id++;
        registration.active = true;
        answer.xltype = xltypeNum;
        answer.val.num = registration.id;
    }
    host.registrations.push_back(std::move(registration));
    index_registrations(host);
    if (result != nullptr) {
        *result = answer;
    }
    return xlretSuccess;
}

int unregister_function(Host& host, int count, XLOPER12** arguments, XLOPER12* result) {
    if (count != 1) {
        return xlretInvCount;
    }
    const std::optional<Value> id = record_value(*arguments[0]);
    const double number = id && id->kind == ValueKind::number ? id->number : std::nan("");
    host.unregistered.push_back(number);
    bool found = false;
    for (RegisteredFunction& registration : host.registrations) {
        if (registration.active && registration.id == number) {
            registration.active = false;
            found = true;
        }
    }
    index_registrations(host);
    if (result != nullptr) {
        *result = XLOPER12{};
        result->xltype = xltypeBool;
        result->val.xbool = found ? 1 : 0;
    }
    return xlretSuccess;
}

int answer(Host& host, int function, int count, XLOPER12** arguments, XLOPER12* result) {
    switch (function) {
    case xlfRegister:
        return register_function(host, count, arguments, result);
    case xlfUnregister:
        return unregister_function(host, count, arguments, result);
    case xlFree:
        for (int i = 0; i < count; ++i) {
            release_host_record(host, arguments[i]);
        }
        return xlretSuccess;
    case xlCoerce: {
        RecordStorage storage;
        XLOPER12 out{};
        const int code = coerce(host, count, arguments, out, storage);
        if (code == xlretSuccess && result != nullptr) {
            fill(host, result, out, std::move(storage));
        }
        return code;
    }
    case xlSheetNm: {
        // The sheet of a reference: the sheet being calculated for an xltypeSRef, the
        // sheet of its id for an xltypeRef.
        if (count != 1) {
            return xlretInvCount;
        }
        const CallSite* site = current_call_site();
        const Sheet* sheet = nullptr;
        if (base_type(*arguments[0]) == xltypeSRef && site != nullptr) {
            sheet = site->sheet;
        } else if (base_type(*arguments[0]) == xltypeRef) {
            sheet = referenced_sheet(host, *arguments[0]);
        }
        if (sheet == nullptr) {
            return xlretInvXloper;
        }
        RecordStorage storage;
        XLOPER12 out{};
        set_value_record(out, text_value(from_utf8(sheet_title(*sheet))), storage);
        if (result != nullptr) {
            fill(host, result, out, std::move(storage));
        }
        return xlretSuccess;
    }
    case xlGetHwnd: {
        // Excel's main window, as a 32-bit number; none while automation is off.
        if (count != 0) {
            return xlretInvCount;
        }
        const std::intptr_t window = automation_window();
        if (window == 0) {
            return xlretFailed;
        }
        if (result != nullptr) {
            XLOPER12 out{};
            out.xltype = xltypeInt;
            out.val.w = static_cast<std::int32_t>(window);
            fill(host, result, out, {});
        }
        return xlretSuccess;
    }
    case xlfCaller:
    case xlGetName: {
        if (count != 0) {
            return xlretInvCount;
        }
        RecordStorage storage;
        XLOPER12 out{};
        if (function == xlGetName) {
            set_value_record(out, text_value(host.addin_path), storage);
        } else if (const CallSite* site = current_call_site(); site != nullptr && site->caller) {
            const CellRange cell{*site->caller, *site->caller};
            if (host.caller_as_reference && site->sheet != nullptr) {
                set_sheet_reference_record(out, site->sheet->id, {cell}, storage);
            } else {
                set_reference_record(out, cell);
            }
        } else {
            // Not called from a cell.
            set_value_record(out, error_value(xlerrRef), storage);
        }
        if (result != nullptr) {
            fill(host, result, out, std::move(storage));
        }
        return xlretSuccess;
    }
    default:
        with_records(host, [](RecordStats& stats, FilledRecords&) { ++stats.unknown_calls; });
        return xlretInvXlfn;
    }
}

}  // namespace

void release_host_record(Host& host, const XLOPER12* record) {
    if (record == nullptr) {
        return;
    }
    const void* memory = record_memory(*record);
    if (RecordLedger* ledger = current_ledger(); ledger != nullptr && ledger->filled.take(record, memory)) {
        ++ledger->stats.host_records_freed;
        return;
    }
    const Locked locked(host.records_lock);
    std::optional<RecordStorage> storage = host.filled.take(record, memory);
    if (!storage) {
        ++host.stats.foreign_frees;
        return;
    }
    ++host.stats.host_records_freed;
    host.stats.host_blocks_live = static_cast<long>(host.filled.blocks.size());
    if (memory != nullptr && host.controls.poison_freed) {
        poison_record(*record);
        host.controls.poisoned.push_back(std::move(*storage));
    }
}

void FilledRecords::add(const XLOPER12* address, const void* memory, RecordStorage storage) {
    records.push_back(FilledRecord{address, memory});
    if (memory != nullptr) {
        blocks.emplace(memory, std::move(storage));
    }
}

std::optional<RecordStorage> FilledRecords::take(const XLOPER12* record, const void* memory) {
    // A record carrying host memory is known by that memory, wherever it was copied;
    // any other one by where it was filled.
    const auto found = std::find_if(records.rbegin(), records.rend(), [&](const FilledRecord& f) {
        return memory != nullptr ? f.memory == memory : f.memory == nullptr && f.address == record;
    });
    if (found == records.rend()) {
        return std::nullopt;
    }
    records.erase(std::next(found).base());
    auto block = memory != nullptr ? blocks.extract(memory) : decltype(blocks)::node_type{};
    return block ? std::move(block.mapped()) : RecordStorage{};
}

void FilledRecords::absorb(FilledRecords& other) {
    records.insert(records.end(), other.records.begin(), other.records.end());
    other.records.clear();
    blocks.merge(other.blocks);
}

HOST_EXPORT int XLL_CALL MdCallBack12(int function, int count, XLOPER12** arguments, XLOPER12* result) {
    Host* host = active_host();
    if (host == nullptr) {
        return xlretFailed;
    }
    if (count < 0 || count > 255 || (count > 0 && arguments == nullptr)) {
        return xlretInvCount;
    }
    for (int i = 0; i < count; ++i) {
        if (arguments[i] == nullptr) {
            return xlretInvXloper;
        }
    }
    // Nothing may unwind into the add-in.
    try {
        std::optional<int> failure;
        if (RecordLedger* ledger = current_ledger()) {
            ++ledger->counts[function];  // nothing else to note: see ThreadRecords
        } else {
            const Locked locked(host->records_lock);
            failure = note_call(host->controls, function, count, arguments);
        }
        if (failure) {
            return *failure;
        }
        return answer(*host, function, count, arguments, result);
    } catch (...) {
        return xlretFailed;
    }
}

namespace {
thread_local RecordLedger* ledger_of_thread = nullptr;
}

RecordLedger* current_ledger() { return ledger_of_thread; }

ThreadRecords::ThreadRecords(Host& host) : host_(host), outer_(ledger_of_thread) {
    // The controls are set before a recalculation starts, never while it runs.
    const CallbackControls& controls = host.controls;
    if (!controls.keep_calls && controls.failing.empty() && !controls.poison_freed) {
        ledger_of_thread = &ledger_;
    }
}

ThreadRecords::~ThreadRecords() {
    ledger_of_thread = outer_;
    const Locked locked(host_.records_lock);
    RecordStats& to = host_.stats;
    const RecordStats& from = ledger_.stats;
    to.dll_records_returned += from.dll_records_returned;
    to.dll_records_freed += from.dll_records_freed;
    to.host_records_filled += from.host_records_filled;
    to.host_records_freed += from.host_records_freed;
    to.foreign_frees += from.foreign_frees;
    to.unknown_calls += from.unknown_calls;
    // Records still held are the host's to free now.
    host_.filled.absorb(ledger_.filled);
    to.host_blocks_live = static_cast<long>(host_.filled.blocks.size());
    for (const auto& [function, count] : ledger_.counts) {
        host_.controls.counts[function] += count;
    }
}
