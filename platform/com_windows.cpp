// Reaching the object model of the Excel that has loaded the add-in: its workbook
// windows answer the accessibility request for their native object model with a
// Window object. The accessibility library is loaded on first use, so that the add-in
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
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

}  // namespace

IDispatch* native_window_object(std::intptr_t main_window) {
    const HWND main = reinterpret_cast<HWND>(main_window);
    if (main == nullptr || !IsWindow(main)) {
        return nullptr;
    }
    static const AccessibleObjectLookup lookup = accessible_object_lookup();
    if (lookup == nullptr) {
        return nullptr;
    }
    // The workbook windows are descendants of the main window; the first that answers
    // gives the Window, whose Application is the one we run in.
    std::vector<HWND> windows;
    EnumChildWindows(main, collect_window, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        IDispatch* object = nullptr;
        if (lookup(window, static_cast<DWORD>(native_object_model_id), IID_IDispatch,
                   reinterpret_cast<void**>(&object)) == S_OK &&
            object != nullptr) {
            return object;
        }
    }
    return nullptr;
}

}  // namespace platform
