// Reaching the object model of the Excel that has loaded the add-in: its workbook windows
// answer the accessibility request for their native object model with a Window object.
// The accessibility library is loaded on first use, so that the add-in imports nothing
// more at load.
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

}  // namespace

std::vector<std::intptr_t> workbook_windows(std::intptr_t main_window) {
    const HWND main = reinterpret_cast<HWND>(main_window);
    std::vector<std::intptr_t> windows;
    if (main == nullptr || !IsWindow(main)) {
        return windows;
    }
    // Finding windows by class reads the window manager's own records and sends no
    // message; only the windows kept here are asked anything.
    const DWORD excel_thread = GetWindowThreadProcessId(main, nullptr);
    const auto of_excel = [excel_thread](HWND window) {
        return GetWindowThreadProcessId(window, nullptr) == excel_thread;
    };
    for (HWND desk = FindWindowExW(main, nullptr, L"XLDESK", nullptr); desk != nullptr;
         desk = FindWindowExW(main, desk, L"XLDESK", nullptr)) {
        if (!of_excel(desk)) {
            continue;
        }
        for (HWND book = FindWindowExW(desk, nullptr, L"EXCEL7", nullptr); book != nullptr;
             book = FindWindowExW(desk, book, L"EXCEL7", nullptr)) {
            if (of_excel(book)) {
                windows.push_back(reinterpret_cast<std::intptr_t>(book));
            }
        }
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
