/*
 * Meets the host's system needs on Linux with the dynamic loader, pthreads and the standard
 * library. Loader failures come back as null with a reason in the caller's text, while a thread
 * that cannot start throws. Locks and conditions wrap pthread objects directly, because a
 * condition must reach the native mutex it releases while waiting.
 */
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "host/os.h"
#include "host/text.h"

LibraryHandle open_library(const std::string& path, std::string& error) {
    // A name without a slash would be searched for along the library path.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes a missing symbol fail here, with a reason, instead of at a later call.
    // RTLD_LOCAL keeps the add-in's symbols from resolving those of other libraries.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return library;
}

LibraryHandle open_program(std::string& error) {
    // A null name opens the program itself.
    void* program = dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot open the program's own exports";
    }
    return program;
}

Procedure find_procedure(LibraryHandle library, const std::string& name) {
    // Gives null when the name is not exported.
    return reinterpret_cast<Procedure>(dlsym(library, name.c_str()));
}

void close_library(LibraryHandle library) { dlclose(library); }

std::u16string library_path(LibraryHandle, const std::string& opened_as) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(opened_as, ignored).lexically_normal();
    return from_utf8(absolute.string());
}

bool set_addin_language(int lcid) {
    // The final 1 replaces a value that is already set.
    return setenv("LC_ALL", lcid == 1049 ? "ru_RU.UTF-8" : "C", 1) == 0;
}

bool set_thread_locale(int) { return true; }

std::vector<std::string> command_line(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void use_binary_console() {}

// Adaptive locks spin a little before they sleep: the host's locks are held for a few
// instructions at a time by threads that each hold them thousands of times a second.
struct Mutex::Native {
    pthread_mutex_t mutex;
};

Mutex::Mutex() : native_(std::make_unique<Native>()) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&native_->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}
Mutex::~Mutex() { pthread_mutex_destroy(&native_->mutex); }
void Mutex::lock() { pthread_mutex_lock(&native_->mutex); }
void Mutex::unlock() { pthread_mutex_unlock(&native_->mutex); }

struct Condition::Native {
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
};

Condition::Condition() : native_(std::make_unique<Native>()) {}
Condition::~Condition() { pthread_cond_destroy(&native_->condition); }
// The caller must hold the mutex.
void Condition::wait(Mutex& held) { pthread_cond_wait(&native_->condition, &held.native_->mutex); }
void Condition::notify_all() { pthread_cond_broadcast(&native_->condition); }

struct Thread::Native {
    std::thread thread;
};

Thread::Thread(std::function<void()> body) : native_(std::make_unique<Native>()) {
    try {
        // When this throws, the constructor has not finished, so the destructor never runs and
        // never joins a thread that does not exist.
        native_->thread = std::thread(std::move(body));
    } catch (const std::system_error& e) {
        throw std::runtime_error(std::string("cannot start a thread: ") + e.what());
    }
}

// Joining is required: destroying a std::thread that is still joinable ends the program.
Thread::~Thread() { native_->thread.join(); }

int processor_count() {
    // The processors the process may run on, which a container or taskset may limit.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    // Reached when the affinity query fails; hardware_concurrency may answer 0, hence the minimum
    // of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
