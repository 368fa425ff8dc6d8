// Shared fixtures of the medium tests: a small medium with distinct values, a scratch
// folder, and whole-file byte access.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "medium/cmp_file.h"

namespace medium_test {

// nP pressures and nT temperatures; every value differs from every other.
inline medium::MediumTables sample_medium(std::size_t nP, std::size_t nT) {
    medium::MediumTables m;
    medium::reset_medium(m);
    for (std::size_t p = 0; p < nP; ++p) {
        m.pressures.push_back(1.0 + 0.5 * static_cast<double>(p));
    }
    for (std::size_t t = 0; t < nT; ++t) {
        m.temperatures.push_back(20.0 + 10.25 * static_cast<double>(t));
    }
    for (std::size_t i = 0; i < 5 * nP * nT; ++i) {
        m.values.push_back(1000.0 + static_cast<double>(i) * 0.125 - (i % 7 == 3 ? 2.5e-7 : 0.0));
    }
    return m;
}

// A folder in memory where the system offers one, so that thousands of small files
// cost no disk traffic; the temporary folder otherwise.
inline std::filesystem::path scratch_root() {
    std::error_code ignored;
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::temp_directory_path();
}

// A fresh folder for one test, removed when the test ends. The process id keeps tests
// that CTest runs side by side out of each other's folders.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string& name)
        : path(scratch_root() / ("kalvora-medium-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::u16string file(const std::u16string& name) const { return (path / name).u16string(); }
};

inline std::vector<unsigned char> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    // A new file rather than a truncated one: some file systems flush a file that is
    // cut to zero and rewritten, which makes thousands of rewrites slow.
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace medium_test
