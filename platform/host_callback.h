// Finding Excel's callback: the host's main module exports it as "MdCallBack12"
// (GetProcAddress on Windows, the program's own symbols on Linux).
#pragma once

#include "xloper/xloper12.h"

namespace platform {

// Excel's callback exported by the host's main module as "MdCallBack12", or null.
Excel12Callback find_host_callback();

}  // namespace platform
