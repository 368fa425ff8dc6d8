// The host's automation side on Linux: while a sheet is calculated, the program
// exports its application object as the running object, where the add-in's automation
// layer looks for it.
#include "host/automation.h"
#include "host/automation_objects.h"

namespace {
Sheet* active_sheet = nullptr;
}

void start_automation(Sheet& sheet) { active_sheet = &sheet; }

void stop_automation() { active_sheet = nullptr; }

extern "C" __attribute__((visibility("default"))) HRESULT KalvoraRunningObject(const CLSID*, IUnknown** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (active_sheet == nullptr) {
        return MK_E_UNAVAILABLE;
    }
    *object = new host_automation::AutomationObject(host_automation::Kind::application, &active_sheet);
    return S_OK;
}
