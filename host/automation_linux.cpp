// The host's automation side on Linux: while a sheet is calculated, the program
// exports its application as the running object and the Window of its main window,
// where the add-in's automation layer looks for them.
#include "host/automation.h"
#include "host/automation_objects.h"

namespace host_automation {
namespace {

// Linux has no windows: a fixed token stands for the main window.
constexpr std::intptr_t main_window_token = 0x4B48;

bool offered_in_table() { return !target().sheets.empty() && target().table; }
bool offered_by_window() { return !target().sheets.empty() && target().window; }

}  // namespace

void open_platform_side() {}
void close_platform_side() {}
std::intptr_t platform_window() { return main_window_token; }

}  // namespace host_automation

extern "C" __attribute__((visibility("default"))) HRESULT KalvoraRunningObject(const CLSID*, IUnknown** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!host_automation::offered_in_table()) {
        return MK_E_UNAVAILABLE;
    }
    *object = host_automation::new_object(host_automation::Kind::application);
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT KalvoraNativeObjectModel(std::intptr_t main_window,
                                                                                   IDispatch** window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = nullptr;
    if (!host_automation::offered_by_window() || main_window != host_automation::main_window_token) {
        return E_FAIL;
    }
    *window = host_automation::new_object(host_automation::Kind::window);
    return S_OK;
}
