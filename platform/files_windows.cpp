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

std::FILE* create_file_beside(const std::u16string& target, std::u16string& path) {
    if (!usable(target)) {
        return nullptr;
    }
    std::u16string folder = target.substr(0, target.size() - file_name_part(target).size());
    if (folder.empty()) {
        folder = u".";
    }
    // GetTempFileNameW creates the file under a name no file has (it tries the next
    // number while one exists), so the name is this writer's alone.
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(wide(folder), L"kcm", 0, name) == 0) {
        return nullptr;
    }
    std::FILE* file = _wfopen(name, L"wb");
    if (file == nullptr) {
        DeleteFileW(name);
        return nullptr;
    }
    path.assign(reinterpret_cast<const char16_t*>(name));
    return file;
}

bool flush_and_close(std::FILE* file) {
    const bool flushed = std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    return std::fclose(file) == 0 && flushed;
}

bool replace_file(const std::u16string& source, const std::u16string& target) {
    if (!usable(source) || !usable(target)) {
        return false;
    }
    // While another process replaces or reads the target (a second Excel saving the same
    // file, a virus scanner), the system refuses for a moment: a few more tries, about a
    // second in all.
    for (DWORD attempt = 0;; ++attempt) {
        if (MoveFileExW(wide(source), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 20) {
            return false;
        }
        Sleep(10 + 5 * attempt);
    }
}

bool remove_file(const std::u16string& path) { return usable(path) && DeleteFileW(wide(path)) != 0; }

}  // namespace platform
