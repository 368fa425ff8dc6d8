// The host's stand-in for Excel: one loaded add-in, what it registered, the records
// that went back and forth, and the calls Excel makes into an add-in (xlAutoOpen,
// xlAddInManagerInfo12, worksheet functions by their type text, xlAutoFree12,
// xlAutoClose). The add-in's calls back (MdCallBack12) are answered in callback.cpp.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "addin/xloper12.h"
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

struct Host {
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();  // closes and unloads the add-in when that has not been done

    std::string opened_as;
    std::u16string addin_path;  // xlGetName's answer
    LibraryHandle library = nullptr;
    bool open = false;  // between xlAutoOpen and xlAutoClose

    std::vector<RegisteredFunction> registrations;  // every xlfRegister call, in order
    std::vector<double> unregistered;         // every xlfUnregister id, in order
    double next_register_id = 1001;

    // What a worksheet function that calls back may ask about: the sheet that is being
    // calculated and the cell whose formula is running (none outside a cell).
    Sheet* sheet = nullptr;
    std::optional<CellAddress> caller;

    RecordStats stats;
    std::vector<FilledRecord> filled;               // handed out, not yet freed
    std::map<const void*, RecordStorage> blocks;    // memory behind them, by pointer

    CallbackControls controls;  // what tests ask of the callback beyond Excel's answers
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
// The texts of a registration's arguments (module, procedure, type text, function...).
std::u16string registration_text(const RegisteredFunction& registration, std::size_t index);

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
};

// Calls a registered function the way Excel does for its type text: B arguments as
// doubles (references read, texts converted, an error returned without calling),
// Q as values (a range as xltypeMulti), U as values or references (xltypeSRef),
// omitted ones as 0 or xltypeMissing. A NaN or infinite B result is #NUM!.
// The sheet's referenced formulas must already be calculated.
Value call_registered(Host& host, const RegisteredFunction& registration, const std::vector<Argument>& arguments,
                      std::string* message = nullptr);

// The number of arguments a type text declares ("QBBUQ": 4); -1 when the host cannot
// call a function of that type text.
int type_text_arity(std::u16string_view type_text);

// Excel's conversion of a value to a number: booleans to 0/1, empty to 0, numeric
// text to its number, other text to #VALUE!; errors stay errors.
Value to_number(const Value& value);
