// Catalogue texts on Windows: the message-table resource of the add-in module.
#include <windows.h>

#include "resources/catalogue.h"

namespace resources {

std::u16string catalogue_text(void* module, unsigned id, int language) {
    // 0xBFF = allocate the buffer, read from the module, ignore inserts (every "%" stays
    // as stored) and drop the stored line breaks (the width mask).
    constexpr DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    static_assert(flags == 0xBFF);
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(flags, static_cast<HMODULE>(module), id, static_cast<DWORD>(language),
                       reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (buffer == nullptr) {
        return {};
    }
    std::u16string text;
    try {
        text.assign(reinterpret_cast<const char16_t*>(buffer), length);
    } catch (...) {
        LocalFree(buffer);
        throw;
    }
    LocalFree(buffer);
    return text;
}

}  // namespace resources
