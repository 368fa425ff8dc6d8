// The host's automation side on Windows: while a sheet is calculated, the program's
// main window holds Excel's window tree, a desk (class XLDESK) with a workbook window
// (class EXCEL7) that answers the accessibility request for its native object model with
// a Window object, and the application is registered in the
// running-object table under the class id of "Excel.Application" (the program id must
// map to that class id in the registry, HKCR\Excel.Application\CLSID). Without a
// display, Wine needs its null graphics driver for the windows (scripts/wine-run.sh).
#include <oleacc.h>

#include "host/automation.h"
#include "host/automation_objects.h"

namespace host_automation {
namespace {

constexpr CLSID application_clsid{0x00024500, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr LONG native_object_model_id = static_cast<LONG>(0xFFFFFFF0);

IDispatch* application = nullptr;
DWORD registration = 0;
bool com_started = false;
HWND main_window = nullptr;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_GETOBJECT && static_cast<LONG>(l) == native_object_model_id) {
        IDispatch* object = new_object(Kind::window);
        const LRESULT answer = LresultFromObject(IID_IDispatch, w, object);
        object->Release();
        return answer;
    }
    return DefWindowProcW(window, message, w, l);
}

// For tests: a workbook window of another thread, which never answers a message while
// automation runs, as a hung add-in pane or control would not.
struct HungWindow {
    HWND desk = nullptr;
    HWND window = nullptr;
    HANDLE created = nullptr;
    HANDLE released = nullptr;
    HANDLE thread = nullptr;
};
HungWindow hung;

DWORD WINAPI hung_window_thread(void*) {
    // No parent notification: it would be a message sent to the main thread.
    hung.window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"EXCEL7", L"hung", WS_CHILD, 0, 0, 600, 400, hung.desk,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    SetEvent(hung.created);
    WaitForSingleObject(hung.released, INFINITE);
    if (hung.window != nullptr) {
        DestroyWindow(hung.window);
    }
    return 0;
}

// Waits for `object` while answering the messages sent to this thread's windows, since
// windows of two threads in one tree send each other messages.
void wait_answering(HANDLE object) {
    while (MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
}

void start_hung_window(HWND desk) {
    hung.desk = desk;
    hung.created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hung.released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hung.thread = CreateThread(nullptr, 0, hung_window_thread, nullptr, 0, nullptr);
    if (hung.thread != nullptr) {
        wait_answering(hung.created);
    }
}

void stop_hung_window() {
    if (hung.thread != nullptr) {
        SetEvent(hung.released);
        wait_answering(hung.thread);
        CloseHandle(hung.thread);
    }
    for (HANDLE event : {hung.created, hung.released}) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
    hung = {};
}

void create_windows() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW main_class{};
    main_class.lpfnWndProc = DefWindowProcW;
    main_class.hInstance = instance;
    main_class.lpszClassName = L"KalvoraHostMain";
    WNDCLASSW desk_class = main_class;
    desk_class.lpszClassName = L"XLDESK";
    WNDCLASSW book_class = main_class;
    book_class.lpfnWndProc = window_procedure;
    book_class.lpszClassName = L"EXCEL7";
    RegisterClassW(&main_class);
    RegisterClassW(&desk_class);
    RegisterClassW(&book_class);
    // Never shown: they exist to be found.
    main_window = CreateWindowExW(0, L"KalvoraHostMain", L"kalvora-host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                  nullptr, nullptr, instance, nullptr);
    if (main_window == nullptr) {
        return;
    }
    // Other windows beside the desk, as a real main window has: asked for the object
    // model, they answer nothing of their own.
    CreateWindowExW(0, L"KalvoraHostMain", L"bar", WS_CHILD, 0, 0, 600, 20, main_window, nullptr, instance,
                    nullptr);
    const HWND desk = CreateWindowExW(0, L"XLDESK", nullptr, WS_CHILD, 0, 20, 600, 400, main_window, nullptr,
                                      instance, nullptr);
    // Children are kept in the order they were made: the hung window comes first.
    if (desk != nullptr && hung_window_wanted()) {
        start_hung_window(desk);
    }
    CreateWindowExW(0, L"EXCEL7", L"workbook", WS_CHILD, 0, 0, 600, 400, desk, nullptr, instance, nullptr);
    CreateWindowExW(0, L"KalvoraHostMain", L"status", WS_CHILD, 0, 420, 600, 20, main_window, nullptr, instance,
                    nullptr);
}

}  // namespace

void open_platform_side() {
    if (application != nullptr) {
        return;
    }
    // Excel's main thread is a single-threaded apartment; the add-in relies on it.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_started = SUCCEEDED(hr);
    application = new_object(Kind::application);
    if (target().table &&
        RegisterActiveObject(application, application_clsid, ACTIVEOBJECT_STRONG, &registration) != S_OK) {
        registration = 0;
    }
    if (target().window) {
        create_windows();
    }
}

void close_platform_side() {
    stop_hung_window();
    if (main_window != nullptr) {
        DestroyWindow(main_window);  // and its children
        main_window = nullptr;
    }
    if (registration != 0) {
        RevokeActiveObject(registration, nullptr);
        registration = 0;
    }
    if (application != nullptr) {
        application->Release();
        application = nullptr;
    }
    if (com_started) {
        CoUninitialize();
        com_started = false;
    }
}

std::intptr_t platform_window() { return reinterpret_cast<std::intptr_t>(main_window); }

}  // namespace host_automation
