// Files on Linux: wide paths are UTF-16 and become UTF-8 for the system; both '/' and
// '\' separate path components, so a path written the Windows way names the same
// file-name part.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

// Hands a folder's entries to the disk.
bool sync_folder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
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

std::FILE* create_file_beside(const std::u16string& target, std::u16string& path) {
    std::string native;
    if (!utf8_path(target, native)) {
        return nullptr;
    }
    // Only '/' separates folders here: a '\\' is part of a Linux file name.
    const auto separator = target.rfind(u'/');
    const std::u16string folder = separator == std::u16string::npos ? u"" : target.substr(0, separator + 1);
    constexpr char16_t digits[] = u"0123456789abcdef";
    // 64 random bits; a name that exists already is drawn again, a few times.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint64_t bits = 0;
        if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
            return nullptr;
        }
        std::u16string name = folder + u"~kalvora-";
        for (int i = 0; i < 16; ++i, bits >>= 4) {
            name += digits[bits & 0xF];
        }
        name += u".tmp";
        if (!utf8_path(name, native)) {
            return nullptr;
        }
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return nullptr;
        }
        std::FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(native.c_str());
            return nullptr;
        }
        path = std::move(name);
        return file;
    }
    return nullptr;
}

bool flush_and_close(std::FILE* file) {
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    return std::fclose(file) == 0 && flushed;
}

bool replace_file(const std::u16string& source, const std::u16string& target) {
    std::string from;
    std::string to;
    if (!utf8_path(source, from) || !utf8_path(target, to)) {
        return false;
    }
    // The rename is a change of the folder: on the disk only once the folder is. Named
    // before the rename, so that nothing can fail between the two but the disk.
    const auto separator = to.rfind('/');
    const std::string folder = separator == std::string::npos ? std::string() : to.substr(0, separator + 1);
    return std::rename(from.c_str(), to.c_str()) == 0 && sync_folder(folder);
}

bool remove_file(const std::u16string& path) {
    std::string native;
    return utf8_path(path, native) && ::unlink(native.c_str()) == 0;
}

}  // namespace platform
