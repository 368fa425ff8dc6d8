// Files on Windows: the shell's file-name rule and the C library's wide open.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "platform/platform.h"

namespace platform {

std::u16string file_name_part(const std::u16string& path) {
    const auto* text = reinterpret_cast<const wchar_t*>(path.c_str());
    const wchar_t* name = PathFindFileNameW(text);
    return std::u16string(reinterpret_cast<const char16_t*>(name));
}

std::FILE* open_file(const std::u16string& path, const char* mode) {
    // An embedded zero would end the path early and name another file.
    if (path.empty() || path.find(u'\0') != std::u16string::npos) {
        return nullptr;
    }
    std::wstring wide_mode;
    for (const char* m = mode; *m != 0; ++m) {
        wide_mode += static_cast<wchar_t>(*m);
    }
    return _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), wide_mode.c_str());
}

}  // namespace platform
