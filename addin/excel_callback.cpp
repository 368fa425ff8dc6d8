// Calls back into Excel through the callback it exports or hands over.
#include <atomic>
#include <cstdarg>

#include "addin/entry_points.h"
#include "addin/xl_values.h"
#include "platform/host_callback.h"
#include "platform/platform.h"

namespace {

// Set once, by SetExcel12EntryPt or the first Excel12 call that finds the host's
// export, and never cleared.
std::atomic<Excel12Callback> excel_callback{nullptr};

// The most arguments one call into Excel may carry.
constexpr unsigned max_arguments = 255;

Excel12Callback callback() {
    Excel12Callback found = excel_callback.load();
    if (found == nullptr) {
        found = platform::find_host_callback();
        if (found != nullptr) {
            excel_callback.store(found);
        }
    }
    return found;
}

}  // namespace

int Excel12(int function, XLOPER12* result, int count, ...) {
    const Excel12Callback call = callback();
    if (call == nullptr) {
        return xlretFailed;
    }
    if (static_cast<unsigned>(count) > max_arguments) {
        return xlretInvCount;
    }
    XLOPER12* arguments[max_arguments];
    va_list list;
    va_start(list, count);
    for (int i = 0; i < count; ++i) {
        arguments[i] = va_arg(list, XLOPER12*);
    }
    va_end(list);
    return call(function, count, arguments, result);
}

int Excel12v(int function, XLOPER12* result, int count, XLOPER12* const* arguments) {
    const Excel12Callback call = callback();
    if (call == nullptr) {
        return xlretFailed;
    }
    if (static_cast<unsigned>(count) > max_arguments) {
        return xlretInvCount;
    }
    // The callback's signature predates const; Excel only reads the argument array.
    return call(function, count, const_cast<XLOPER12**>(arguments), result);
}

XLL_EXPORT void XLL_CALL SetExcel12EntryPt(Excel12Callback entry) {
    if (excel_callback.load() != nullptr) {
        return;
    }
    // The host's own export takes precedence over the pointer handed to us.
    const Excel12Callback host = platform::find_host_callback();
    excel_callback.store(host != nullptr ? host : entry);
}
