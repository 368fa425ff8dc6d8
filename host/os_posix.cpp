#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "host/os.h"
#include "host/text.h"

LibraryHandle open_library(const std::string& path, std::string& error) {
    // A name without a slash would be searched for along the library path.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return library;
}

LibraryHandle open_program(std::string& error) {
    void* program = dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot open the program's own exports";
    }
    return program;
}

Procedure find_procedure(LibraryHandle library, const std::string& name) {
    return reinterpret_cast<Procedure>(dlsym(library, name.c_str()));
}

void close_library(LibraryHandle library) { dlclose(library); }

std::u16string library_path(LibraryHandle, const std::string& opened_as) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(opened_as, ignored).lexically_normal();
    return from_utf8(absolute.string());
}

bool set_addin_language(int lcid) {
    return setenv("LC_ALL", lcid == 1049 ? "ru_RU.UTF-8" : "C", 1) == 0;
}

std::vector<std::string> command_line(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void use_binary_console() {}
