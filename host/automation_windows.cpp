// The host's automation side on Windows: while a sheet is calculated, the program's
// application object is registered in the running-object table under the class id of
// "Excel.Application", where the add-in finds it with GetActiveObject. The program id
// must map to that class id in the registry (HKCR\Excel.Application\CLSID) for the
// add-in to look it up.
#include "host/automation.h"
#include "host/automation_objects.h"

namespace {

constexpr CLSID application_clsid{0x00024500, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

Sheet* active_sheet = nullptr;
host_automation::AutomationObject* application = nullptr;
DWORD registration = 0;
bool com_started = false;

}  // namespace

void start_automation(Sheet& sheet) {
    active_sheet = &sheet;
    if (application != nullptr) {
        return;
    }
    // Excel's main thread is a single-threaded apartment; the add-in relies on it.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_started = SUCCEEDED(hr);
    application = new host_automation::AutomationObject(host_automation::Kind::application, &active_sheet);
    if (RegisterActiveObject(application, application_clsid, ACTIVEOBJECT_STRONG, &registration) != S_OK) {
        registration = 0;
    }
}

void stop_automation() {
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
    active_sheet = nullptr;
}
