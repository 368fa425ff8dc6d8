// The entry points Excel calls besides the worksheet functions.
#pragma once

#include "addin/xloper12.h"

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
