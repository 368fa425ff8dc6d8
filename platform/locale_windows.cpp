// Message language on Windows: the calling thread's locale.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

int thread_language() {
    // Only Russian (Russia) with the default sort order selects Russian texts.
    return GetThreadLocale() == 0x0419 ? 1049 : 1033;
}

}  // namespace platform
