// Modules on Windows: the host process's exported callback and our own module's exports.
#include <windows.h>

#include "platform/host_callback.h"
#include "platform/platform.h"

namespace platform {

Excel12Callback find_host_callback() {
    // The main module of the process is the host (Excel, or our stand-in).
    const HMODULE host = GetModuleHandleW(nullptr);
    if (host == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Excel12Callback>(
        reinterpret_cast<void*>(GetProcAddress(host, "MdCallBack12")));
}

void* own_module() {
    HMODULE module = nullptr;
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&own_module), &module)) {
        return nullptr;
    }
    return module;
}

bool module_exports(void* module, const char* name) {
    return module != nullptr && GetProcAddress(static_cast<HMODULE>(module), name) != nullptr;
}

}  // namespace platform
