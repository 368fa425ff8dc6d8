// The host's few needs of the operating system: loading the add-in and finding its
// exports (dlopen on Linux, LoadLibraryW on Windows), the locale the add-in reads its
// language from, the console, and threads for the recalculation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

using LibraryHandle = void*;
using Procedure = void (*)();

// Null on failure, with the system's reason in `error`. `path` is UTF-8.
LibraryHandle open_library(const std::string& path, std::string& error);
// This program itself, for finding its own exports; closed with close_library.
LibraryHandle open_program(std::string& error);
Procedure find_procedure(LibraryHandle library, const std::string& name);
void close_library(LibraryHandle library);
// The full path of the loaded library, as the system names it.
std::u16string library_path(LibraryHandle library, const std::string& opened_as);

// Makes the add-in that is loaded next choose its message language: `lcid` 1049 is
// Russian, anything else English. Windows: the thread locale (SetThreadLocale);
// Linux: LC_ALL.
bool set_addin_language(int lcid);
// Sets the calling thread's own locale to `lcid` (Windows: SetThreadLocale). Linux has
// no locale of a thread's own: nothing is done there.
bool set_thread_locale(int lcid);

// The command line as UTF-8 texts (on Windows read from the wide command line).
std::vector<std::string> command_line(int argc, char** argv);
// Standard output and error take bytes as they are: UTF-8 and "\n" line ends.
void use_binary_console();

// What the recalculation needs of threads: a lock, a condition to wait for under it,
// threads started with a function and joined when they are destroyed, and the number
// of processors. Windows: slim reader/writer locks, condition variables and
// CreateThread (the MinGW compilers we use have no std::thread); elsewhere the
// standard library's.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    void unlock();

private:
    friend class Condition;
    struct Native;
    std::unique_ptr<Native> native_;
};

// Holds a Mutex for one scope.
class Locked {
public:
    explicit Locked(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~Locked() { mutex_.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Mutex& mutex_;
};

class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    // Releases `held` (locked by the caller) while waiting and locks it again before
    // returning; it may return without a notification, so callers wait in a loop.
    void wait(Mutex& held);
    void notify_all();

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

class Thread {
public:
    // Starts `body` on a new thread; throws std::runtime_error when none can be started.
    explicit Thread(std::function<void()> body);
    ~Thread();  // waits for the body to return
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

// The processors this process may run on (at least 1).
int processor_count();
