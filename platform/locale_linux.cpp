// Message language on Linux: the locale environment, as the C library ranks it.
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"

namespace platform {

int thread_language() {
    // LC_ALL overrides LC_MESSAGES, which overrides LANG; an empty value counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("ru_RU") ? 1049 : 1033;
        }
    }
    return 1033;
}

}  // namespace platform
