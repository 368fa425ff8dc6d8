// What a test may ask of the host's callback beyond playing Excel: a copy of every
// call, calls of a chosen function failing, registrations refused, and released
// memory poisoned and kept, so that a record the add-in reads after xlFree shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "xloper/xloper12.h"
#include "host/records.h"
#include "host/sheet.h"

// One call of the add-in into the host, as it arrived.
struct CallbackCall {
    int function = 0;
    std::vector<std::uint32_t> types;  // each argument's xltype, flags included
    std::vector<Value> arguments;      // each argument's value; #VALUE! when it has none
};

struct CallbackControls {
    std::map<int, long> counts;  // calls by function number, always kept

    bool keep_calls = false;  // copy every call into `calls`
    std::vector<CallbackCall> calls;

    // Calls of these functions answer the return code given, the result untouched.
    std::map<int, int> failing;
    // Procedures whose xlfRegister Excel refuses (#VALUE!), as if it could not find them.
    std::set<std::u16string> refused_procedures;

    // Texts and arrays released by xlFree are overwritten with 0xDE bytes and kept
    // until the host goes, instead of being freed.
    bool poison_freed = false;
    std::vector<RecordStorage> poisoned;
};

// The kept calls of one function, in order.
std::vector<CallbackCall> calls_of(const CallbackControls& controls, int function);

// Notes a call in `controls`; the return code to answer when the function is made to
// fail, else nothing.
std::optional<int> note_call(CallbackControls& controls, int function, int count, XLOPER12** arguments);

// Overwrites the memory behind a released record (the texts inside an array too).
void poison_record(const XLOPER12& record);
