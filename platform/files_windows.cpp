// Files on Windows: the shell's file-name rule and the C library's wide open.
#include <windows.h>
#include <shlwapi.h>

#include <io.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

const wchar_t* wide(const std::u16string& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }

// An embedded zero would end the path early and name another file.
bool usable(const std::u16string& path) { return !path.empty() && path.find(u'\0') == std::u16string::npos; }

}  // namespace


std::u16string file_name_part(const std::u16string& path) {
    const auto* text = reinterpret_cast<const wchar_t*>(path.c_str());
    const wchar_t* name = PathFindFileNameW(text);
    return std::u16string(reinterpret_cast<const char16_t*>(name));
}

std::FILE* open_file(const std::u16string& path, const char* mode) {
    if (!usable(path)) {
        return nullptr;
    }
    std::wstring wide_mode;
    for (const char* m = mode; *m != 0; ++m) {
        wide_mode += static_cast<wchar_t>(*m);
    }
    return _wfopen(wide(path), wide_mode.c_str());
}

bool flush_and_close(std::FILE* file) {
    const bool flushed = std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    return std::fclose(file) == 0 && flushed;
}

bool replace_file(const std::u16string& source, const std::u16string& target) {
    return usable(source) && usable(target) &&
           MoveFileExW(wide(source), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const std::u16string& path) { return usable(path) && DeleteFileW(wide(path)) != 0; }

}  // namespace platform
