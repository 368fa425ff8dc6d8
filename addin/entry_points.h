// The entry points Excel calls besides the worksheet functions, and what a host must
// offer to load the add-in.
//
// A host loads the library (LoadLibraryW / dlopen); loading fixes the message language
// from the thread locale (Windows: GetThreadLocale() == 0x0419 gives Russian; Linux:
// the first set of LC_ALL, LC_MESSAGES, LANG starting with "ru_RU"). The host's main
// program exports
//     int XLL_CALL MdCallBack12(int function, int count, XLOPER12** arguments, XLOPER12* result);
// (or hands it over through SetExcel12EntryPt) and answers xlGetName, xlfRegister,
// xlfUnregister, xlCoerce, xlFree and xlfCaller. xlAutoOpen then registers, in table
// order, every worksheet function the library exports: module path, procedure, type
// text, function name, argument names, 1.0, category, "", "", function help, one help
// per argument and a closing "". Records the library returns carry xlbitDLLFree and go
// back to xlAutoFree12 once the host has copied the value; records the host fills in
// are given back with xlFree.
#pragma once

#include "xloper/xloper12.h"

// Registers every worksheet function of this module with Excel. Returns 1.
XLL_EXPORT int XLL_CALL xlAutoOpen();
// Unregisters the functions registered by the last xlAutoOpen. Returns 1.
XLL_EXPORT int XLL_CALL xlAutoClose();
// The add-in's long name for action 1, #VALUE! otherwise; DLL-owned.
XLL_EXPORT XLOPER12* XLL_CALL xlAddInManagerInfo12(const XLOPER12* action);
// Releases a record the add-in returned with xlbitDLLFree (and its text).
XLL_EXPORT void XLL_CALL xlAutoFree12(XLOPER12* p);
// Excel hands over its callback; the host's "MdCallBack12" export takes precedence.
XLL_EXPORT void XLL_CALL SetExcel12EntryPt(Excel12Callback entry);
