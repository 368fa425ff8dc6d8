// Files on Linux: wide paths are UTF-16 and become UTF-8 for the system; both '/' and
// '\' separate path components, so a path written the Windows way names the same
// file-name part.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// UTF-8 of a UTF-16 path; false for an unpaired surrogate or an embedded zero, which
// would otherwise name another file than the one asked for.
bool utf8_path(const std::u16string& path, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < path.size(); ++i) {
        char32_t c = path[i];
        if (c == 0) {
            return false;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) {
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        append_utf8(out, c);
    }
    return !out.empty();
}

}  // namespace

std::u16string file_name_part(const std::u16string& path) {
    const auto separator = path.find_last_of(u"/\\");
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

std::FILE* open_file(const std::u16string& path, const char* mode) {
    std::string native;
    if (!utf8_path(path, native)) {
        return nullptr;
    }
    return std::fopen(native.c_str(), mode);
}

bool flush_and_close(std::FILE* file) {
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    return std::fclose(file) == 0 && flushed;
}

bool replace_file(const std::u16string& source, const std::u16string& target) {
    std::string from;
    std::string to;
    return utf8_path(source, from) && utf8_path(target, to) && std::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::u16string& path) {
    std::string native;
    return utf8_path(path, native) && ::unlink(native.c_str()) == 0;
}

}  // namespace platform
