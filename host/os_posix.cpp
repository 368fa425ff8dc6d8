#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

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

struct Mutex::Native {
    std::mutex mutex;
};

Mutex::Mutex() : native_(std::make_unique<Native>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() { native_->mutex.lock(); }
void Mutex::unlock() { native_->mutex.unlock(); }

struct Condition::Native {
    std::condition_variable condition;
};

Condition::Condition() : native_(std::make_unique<Native>()) {}
Condition::~Condition() = default;

void Condition::wait(Mutex& held) {
    std::unique_lock<std::mutex> lock(held.native_->mutex, std::adopt_lock);
    native_->condition.wait(lock);
    lock.release();  // the caller still holds it
}

void Condition::notify_all() { native_->condition.notify_all(); }

struct Thread::Native {
    std::thread thread;
};

Thread::Thread(std::function<void()> body) : native_(std::make_unique<Native>()) {
    try {
        native_->thread = std::thread(std::move(body));
    } catch (const std::system_error& e) {
        throw std::runtime_error(std::string("cannot start a thread: ") + e.what());
    }
}

Thread::~Thread() { native_->thread.join(); }

int processor_count() {
    // The processors the process may run on, which a container or taskset may limit.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
