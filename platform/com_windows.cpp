// Reaching the object model of the Excel that has loaded the add-in: the windows inside
// its main window, of which the workbook windows answer the accessibility request for
// their native object model with a Window object. The accessibility library is loaded on first use, so that the add-in
// imports nothing more at load.
#include <vector>

#include "platform/com.h"

namespace platform {
namespace {

// The object model's id in the accessibility request.
constexpr LONG native_object_model_id = static_cast<LONG>(0xFFFFFFF0);

using AccessibleObjectLookup = HRESULT(WINAPI*)(HWND window, DWORD object_id, REFIID riid, void** object);

AccessibleObjectLookup accessible_object_lookup() {
    HMODULE library = LoadLibraryW(L"oleacc.dll");
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<AccessibleObjectLookup>(
        reinterpret_cast<void*>(GetProcAddress(library, "AccessibleObjectFromWindow")));
}

BOOL CALLBACK collect_window(HWND window, LPARAM windows) {
    reinterpret_cast<std::vector<std::intptr_t>*>(windows)->push_back(reinterpret_cast<std::intptr_t>(window));
    return TRUE;
}

}  // namespace

std::vector<std::intptr_t> child_windows(std::intptr_t main_window) {
    const HWND main = reinterpret_cast<HWND>(main_window);
    std::vector<std::intptr_t> windows;
    if (main != nullptr && IsWindow(main)) {
        EnumChildWindows(main, collect_window, reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

IDispatch* native_window_object(std::intptr_t window) {
    static const AccessibleObjectLookup lookup = accessible_object_lookup();
    IDispatch* object = nullptr;
    if (lookup == nullptr ||
        lookup(reinterpret_cast<HWND>(window), static_cast<DWORD>(native_object_model_id), IID_IDispatch,
               reinterpret_cast<void**>(&object)) != S_OK) {
        return nullptr;
    }
    return object;
}

}  // namespace platform
