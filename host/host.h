// The host's stand-in for Excel: one loaded add-in, what it registered, the records
// that went back and forth, and the calls Excel makes into an add-in (xlAutoOpen,
// xlAddInManagerInfo12, worksheet functions by their type text, xlAutoFree12,
// xlAutoClose). The add-in's calls back (MdCallBack12) are answered in callback.cpp.
#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "xloper/xloper12.h"
#include "host/callback_controls.h"
#include "host/os.h"
#include "host/records.h"
#include "host/sheet.h"

// One xlfRegister call: all its arguments, the id the host answered (0 when the
// registration was refused) and the exported procedure behind it.
struct RegisteredFunction {
    std::vector<Value> arguments;
    double id = 0;
    bool active = false;  // registered, not replaced and not yet unregistered
    Procedure procedure = nullptr;
};

// The record counts that show whether every record was freed exactly once.
struct RecordStats {
    long dll_records_returned = 0;  // results the add-in flagged xlbitDLLFree
    long dll_records_freed = 0;     // of those, handed back to xlAutoFree12
    long host_records_filled = 0;   // results of xlCoerce, xlfCaller, xlGetName
    long host_records_freed = 0;    // xlFree calls that released one of them
    long foreign_frees = 0;         // xlFree of records the host did not fill (harmless)
    long host_blocks_live = 0;      // texts and arrays of filled records not yet freed
    long unknown_calls = 0;         // callbacks the host does not answer
};

bool records_balanced(const RecordStats& stats);

// A result record of xlCoerce, xlfCaller or xlGetName, as it was handed out.
struct FilledRecord {
    const XLOPER12* address = nullptr;
    const void* memory = nullptr;  // the text or cell array it carries, if any
};

// Records handed out and not yet freed, with the memory behind them.
struct FilledRecords {
    std::vector<FilledRecord> records;
    std::map<const void*, RecordStorage> blocks;  // by pointer

    void add(const XLOPER12* address, const void* memory, RecordStorage storage);
    // Takes back the record that `record` is, or a copy of it (known by its memory);
    // the memory behind it, or nothing when it was not handed out here.
    std::optional<RecordStorage> take(const XLOPER12* record, const void* memory);
    // Takes over what `other` holds.
    void absorb(FilledRecords& other);
};

struct Host {
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();  // closes and unloads the add-in when that has not been done

    std::string opened_as;
    std::u16string addin_path;  // xlGetName's answer
    LibraryHandle library = nullptr;
    Procedure auto_free = nullptr;  // xlAutoFree12, found once: results ask for it at every call
    bool open = false;  // between xlAutoOpen and xlAutoClose

    std::vector<RegisteredFunction> registrations;  // every xlfRegister call, in order
    // The active registrations by the name they show, kept by index_registrations:
    // formulas look their functions up at every call.
    std::map<std::string, std::size_t, std::less<>> by_name;         // UTF-8, exactly
    std::map<std::string, std::size_t, std::less<>> by_folded_name;  // ASCII names, lower case
    std::vector<double> unregistered;         // every xlfUnregister id, in order
    double next_register_id = 1001;

    // Worksheet functions run on several threads at once: the records, their counts
    // and the callback's controls are kept under this lock.
    Mutex records_lock;
    RecordStats stats;
    FilledRecords filled;

    CallbackControls controls;  // what tests ask of the callback beyond Excel's answers

    // The open workbooks, which references to other sheets reach (recalculate sets it
    // for the workspace it calculates); null: a formula reaches only its own sheet.
    Workspace* workspace = nullptr;
    // xlfCaller answers an xltypeRef with the sheet's id instead of an xltypeSRef, as
    // Excel may.
    bool caller_as_reference = false;

    // xlCoerce calls answered xlretUncalced (how many depends on the threads' timing).
    std::atomic<long> uncalculated_answers{0};
};

// The record bookkeeping of one calculation thread, kept apart from the host's so that
// threads calculating at once do not meet at the records lock at every callback.
struct RecordLedger {
    RecordStats stats;  // host_blocks_live unused: the live blocks are in `filled`
    FilledRecords filled;
    std::map<int, long> counts;  // callbacks by function number
};

// While it lives, the records that worksheet functions on this thread take and give
// back are kept in a ledger of the thread's own, and added to the host's at the end.
// Only while the callback's controls ask for no more than counting (no copies of calls,
// no failing functions, no poison); else the host's bookkeeping is used, under its lock.
// A record filled on one thread is freed on the same one, as Excel asks of
// thread-safe functions.
class ThreadRecords {
public:
    explicit ThreadRecords(Host& host);
    ~ThreadRecords();
    ThreadRecords(const ThreadRecords&) = delete;
    ThreadRecords& operator=(const ThreadRecords&) = delete;

private:
    Host& host_;
    RecordLedger ledger_;
    RecordLedger* outer_;
};

// This thread's ledger; null when the host's bookkeeping is used.
RecordLedger* current_ledger();

// Calls f(stats, filled) with the books this thread keeps records in: its own ledger,
// else the host's, under the records lock.
template <class F>
void with_records(Host& host, F f) {
    if (RecordLedger* ledger = current_ledger()) {
        f(ledger->stats, ledger->filled);
        return;
    }
    const Locked locked(host.records_lock);
    f(host.stats, host.filled);
    host.stats.host_blocks_live = static_cast<long>(host.filled.blocks.size());
}

// Which formula cells are calculated already, as a calculation thread must know it:
// it may read only those.
class CalculationStatus {
public:
    // True when every formula cell inside `range` has its value.
    virtual bool calculated(const CellRange& range) const = 0;

protected:
    ~CalculationStatus() = default;
};

// What a worksheet function that calls back may ask about while it runs: the sheet
// being calculated and the cell whose formula is running (none outside a cell). Each
// thread has its own.
struct CallSite {
    const Sheet* sheet = nullptr;
    std::optional<CellAddress> caller = std::nullopt;
    // On a calculation thread, which cells may be read; null on the main thread, where
    // precedents are calculated before the call.
    const CalculationStatus* status = nullptr;
    // Set when xlCoerce answered xlretUncalced: the result is discarded and the
    // function called again once its precedents are calculated.
    bool uncalculated = false;
};

// The call site of the worksheet function running on this thread; null outside one.
CallSite* current_call_site();

// Makes `site` this thread's call site for the lifetime of the object.
class EnteredCall {
public:
    explicit EnteredCall(CallSite& site);
    ~EnteredCall();
    EnteredCall(const EnteredCall&) = delete;
    EnteredCall& operator=(const EnteredCall&) = delete;

private:
    CallSite* outer_;
};

// Loads the add-in (the host then answers its callbacks) and hands it the callback
// through SetExcel12EntryPt when it exports that. One add-in is loaded at a time.
bool load_addin(Host& host, const std::string& path, std::string& error);
// Takes this program itself as the add-in: for tests that link the add-in's code in
// and export its functions. The host answers the callbacks and finds the procedures
// among the program's exports; xlGetName answers `addin_path`.
bool load_program_as_addin(Host& host, std::u16string addin_path, std::string& error);
// Excel's xlAutoOpen and xlAutoClose; 0 when the add-in lacks the entry point.
int auto_open(Host& host);
int auto_close(Host& host);
// Closes the add-in if it is open, then unloads it. The counts stay readable.
void unload_addin(Host& host);

// The host answering the add-in's callbacks now; null when none is loaded.
Host* active_host();

// The active registration shown under `name` (exactly, else ignoring ASCII case).
const RegisteredFunction* find_registration(const Host& host, std::string_view name);
// Brings the names find_registration knows up to date after registrations changed.
void index_registrations(Host& host);
// The texts of a registration's arguments (module, procedure, type text, function...).
std::u16string registration_text(const RegisteredFunction& registration, std::size_t index);
// True when the type text carries Excel's thread-safe mark "$".
bool thread_safe(const RegisteredFunction& registration);
// The letters of the type text without its trailing marks ("QBBUQ" for "QBBUQ$").
std::u16string type_letters(const RegisteredFunction& registration);
// True when the type text takes the argument (0-based) as it stands, a reference
// included (U).
bool passes_reference(const RegisteredFunction& registration, std::size_t argument);

// Copies the value of a record the add-in returned and, when it is flagged
// xlbitDLLFree, hands it back to xlAutoFree12. A null record or one the host cannot
// read gives #VALUE!, with the reason in `message`.
Value take_result(Host& host, XLOPER12* result, std::string* message = nullptr);

// xlAddInManagerInfo12(action); #VALUE! when the add-in lacks the entry point.
Value addin_manager_info(Host& host, const Value& action);
Value addin_manager_info(Host& host, XLOPER12 action);

// A worksheet function's argument as the host prepares it: a value, a reference into
// the sheet, or nothing typed.
struct Argument {
    enum class Kind { value, reference, omitted } kind = Kind::omitted;
    Value value;
    CellRange range{};
    // A reference that names its sheet, or a union of areas, reaches the add-in as an
    // xltypeRef of `sheet` (null: the calling sheet) with `range` and `areas`.
    Sheet* sheet = nullptr;
    bool named_sheet = false;
    std::vector<CellRange> areas;
    bool as_sheet_reference() const { return kind == Kind::reference && (named_sheet || !areas.empty()); }
};

// The sheet of the open workbooks (the host's workspace, else `calling`) with that id;
// null when there is none.
const Sheet* sheet_with_id(const Host& host, const Sheet* calling, std::uintptr_t id);

// Calls a registered function the way Excel does for its type text: B arguments as
// doubles (references read, texts converted, an error returned without calling),
// Q as values (a range as xltypeMulti), U as values or references (xltypeSRef),
// omitted ones as 0 or xltypeMissing. A reference that names its sheet, or has several
// areas, is passed to U as an xltypeRef and read from its sheet for B and Q (several
// areas there are #VALUE!). A NaN or infinite B result is #NUM!.
// References are read from the sheet of this thread's call site; the formulas they
// reach must already be calculated. When the function was told that a cell is not yet
// calculated, its result is released and the call site says so.
Value call_registered(Host& host, const RegisteredFunction& registration, const std::vector<Argument>& arguments,
                      std::string* message = nullptr);

// The number of arguments a type text declares ("QBBUQ": 4); -1 when the host cannot
// call a function of that type text.
int type_text_arity(std::u16string_view type_text);

// Excel's conversion of a value to a number: booleans to 0/1, empty to 0, numeric
// text to its number, other text to #VALUE!; errors stay errors.
Value to_number(const Value& value);
