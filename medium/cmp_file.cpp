// The .cmp file: an 81-byte header record, four 81-byte name records, nT, nP and the
// format marker as 16-bit counts, then the pressures, the temperatures and the five
// tables as binary64 values, all little-endian and unpadded. Bytes are assembled one
// by one so that the format does not depend on the host's byte order or padding.
#include "medium/cmp_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "platform/platform.h"

namespace medium {
namespace {

using Record = std::array<unsigned char, cmp_record_size>;

constexpr std::string_view header_text = "Custom Medium Properties File. (C) Norvatek, 1999";
// The header text and its terminating zero must match; the rest of the record is free.
constexpr std::size_t header_checked_bytes = header_text.size() + 1;

constexpr Record header_record() {
    Record record{};
    for (std::size_t i = 0; i < header_text.size(); ++i) {
        record[i] = static_cast<unsigned char>(header_text[i]);
    }
    return record;
}

constexpr std::size_t values_per_chunk = 8192;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::size_t read_bytes(std::FILE* f, unsigned char* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, f);
}

// A 16-bit count; the bytes the file does not hold read as 0.
std::uint16_t read_u16(std::FILE* f) {
    unsigned char b[2]{};
    read_bytes(f, b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

double decode_double(const unsigned char* b) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | b[i];
    }
    return std::bit_cast<double>(bits);
}

void encode_double(double x, unsigned char* b) {
    auto bits = std::bit_cast<std::uint64_t>(x);
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<unsigned char>(bits & 0xFF);
        bits >>= 8;
    }
}

// Reads up to `count` doubles, chunk by chunk, so that memory grows only with what
// the file really holds. Returns how many were read.
std::uint64_t read_doubles(std::FILE* f, std::uint64_t count, std::vector<double>& out) {
    std::array<unsigned char, values_per_chunk * 8> buffer;
    std::uint64_t read = 0;
    while (read < count) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - read, values_per_chunk));
        const std::size_t bytes = read_bytes(f, buffer.data(), want * 8);
        const std::size_t got = bytes / 8;
        for (std::size_t i = 0; i < got; ++i) {
            out.push_back(decode_double(buffer.data() + 8 * i));
        }
        read += got;
        if (got < want) {
            break;
        }
    }
    return read;
}

bool read_medium(std::FILE* f, MediumTables& medium) {
    Record record{};
    read_bytes(f, record.data(), record.size());
    const Record header = header_record();
    if (!std::equal(header.begin(), header.begin() + header_checked_bytes, record.begin())) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        read_bytes(f, record.data(), record.size());
    }
    const std::uint64_t nT = read_u16(f);
    const std::uint64_t nP = read_u16(f);
    const std::uint16_t marker = read_u16(f);
    if (marker != cmp_format_marker || nT == 0 || nP == 0) {
        return false;
    }
    // At most 65535 + 65535 + 5 * 65535^2 values: no overflow in 64 bits.
    const std::uint64_t announced = nP + nT + 5 * nP * nT;
    std::vector<double> data;
    const std::uint64_t present = read_doubles(f, announced, data);
    const std::uint64_t missing = announced - present;
    if (missing > std::max(present, cmp_max_missing_values) ||
        announced > data.max_size()) {
        return false;
    }
    data.resize(static_cast<std::size_t>(announced), 0.0);
    medium.pressures.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(nP));
    medium.temperatures.assign(data.begin() + static_cast<std::ptrdiff_t>(nP),
                               data.begin() + static_cast<std::ptrdiff_t>(nP + nT));
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(nP + nT));
    medium.values = std::move(data);
    return true;
}

bool write_doubles(std::FILE* f, const double* x, std::size_t count) {
    std::array<unsigned char, values_per_chunk * 8> buffer;
    while (count != 0) {
        const std::size_t n = std::min(count, values_per_chunk);
        for (std::size_t i = 0; i < n; ++i) {
            encode_double(x[i], buffer.data() + 8 * i);
        }
        if (std::fwrite(buffer.data(), 8, n, f) != n) {
            return false;
        }
        x += n;
        count -= n;
    }
    return true;
}

// The new file while it is written: closed, and removed unless it has taken the
// target's place, on every path out of the writer, a thrown exception included.
struct NewFile {
    std::u16string path;
    std::FILE* file = nullptr;
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
        if (!path.empty()) {
            platform::remove_file(path);
        }
    }
};

// The new file is written under a name of its own beside the old one and takes its
// place only once it is complete and on the disk, so that a failure part-way leaves the
// old file whole, and two writers of one file never write into the same new file.
bool write_new_file(const std::u16string& path, std::size_t nP, std::size_t nT, const MediumTables& medium) {
    NewFile f;
    f.file = platform::create_file_beside(path, f.path);
    if (f.file == nullptr) {
        return false;
    }

    const Record header = header_record();
    Record name_record = header;
    const std::u16string base_name = cmp_base_name(path);
    for (std::size_t i = 0; i < base_name.size(); ++i) {
        name_record[i] = static_cast<unsigned char>(base_name[i] & 0xFF);
    }
    name_record[base_name.size()] = 0;

    std::array<unsigned char, cmp_data_offset> head{};
    std::copy(header.begin(), header.end(), head.begin());
    for (std::size_t i = 1; i <= 4; ++i) {
        std::copy(name_record.begin(), name_record.end(), head.begin() + i * cmp_record_size);
    }
    const std::uint16_t counts[3] = {static_cast<std::uint16_t>(nT), static_cast<std::uint16_t>(nP),
                                     cmp_format_marker};
    for (std::size_t i = 0; i < 3; ++i) {
        head[5 * cmp_record_size + 2 * i] = static_cast<unsigned char>(counts[i] & 0xFF);
        head[5 * cmp_record_size + 2 * i + 1] = static_cast<unsigned char>(counts[i] >> 8);
    }

    const bool written = std::fwrite(head.data(), 1, head.size(), f.file) == head.size() &&
                         write_doubles(f.file, medium.pressures.data(), nP) &&
                         write_doubles(f.file, medium.temperatures.data(), nT) &&
                         write_doubles(f.file, medium.values.data(), medium.values.size());
    // flush_and_close closes the file whatever it answers.
    if (!platform::flush_and_close(std::exchange(f.file, nullptr)) || !written ||
        !platform::replace_file(f.path, path)) {
        return false;
    }
    f.path.clear();  // it is the target now
    return true;
}

}  // namespace

void reset_medium(MediumTables& medium) {
    medium.pressures.clear();
    medium.temperatures.clear();
    medium.values.clear();
    medium.table_names.assign(medium_table_names.begin(), medium_table_names.end());
}

std::u16string cmp_base_name(const std::u16string& path) {
    std::u16string name = platform::file_name_part(path);
    const auto dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        name.resize(dot);
    }
    if (name.size() > cmp_max_base_name) {
        name.resize(cmp_max_base_name);
    }
    return name;
}

bool read_cmp(const std::u16string& path, MediumTables& medium) {
    reset_medium(medium);
    const File f(platform::open_file(path, "rb"));
    if (!f) {
        return false;
    }
    bool accepted = false;
    try {
        accepted = read_medium(f.get(), medium);
    } catch (const std::bad_alloc&) {
        accepted = false;
    }
    if (!accepted) {
        reset_medium(medium);
    }
    return accepted;
}

bool write_cmp(const std::u16string& path, const MediumTables& medium) {
    const std::size_t nP = medium.pressures.size();
    const std::size_t nT = medium.temperatures.size();
    if (nP > cmp_max_count || nT > cmp_max_count ||
        medium.values.size() != 5 * static_cast<std::uint64_t>(nP) * nT) {
        return false;
    }
    try {
        return write_new_file(path, nP, nT, medium);
    } catch (const std::bad_alloc&) {
        return false;  // the new file is gone again
    }
}

}  // namespace medium
