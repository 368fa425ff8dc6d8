// The host's answers to the add-in's calls back into Excel, exported from the host
// program as "MdCallBack12" (the add-in finds it in the main module, or receives it
// through SetExcel12EntryPt).
#pragma once

#include "xloper/xloper12.h"

struct Host;

#if defined(_WIN32)
#define HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define HOST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// xlfRegister, xlfUnregister, xlCoerce, xlFree, xlfCaller and xlGetName; any other
// function number gives xlretInvXlfn.
HOST_EXPORT int XLL_CALL MdCallBack12(int function, int count, XLOPER12** arguments, XLOPER12* result);

// Releases what the host filled into `record` (xlFree of one record); a record the
// host did not fill is left alone and counted as a foreign free.
void release_host_record(Host& host, const XLOPER12* record);
