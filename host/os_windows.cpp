/*
 * Implements the host's system layer on Win32: loading libraries, thread locale, command line,
 * console mode, and the lock, condition and thread that CalculationThreads is built on. Text is
 * UTF-8 or UTF-16 outside and converted to wide strings at the calls. A failed load or program
 * lookup returns null and fills the caller's error string, while a thread that cannot start
 * throws.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <stdexcept>

#include "host/os.h"
#include "host/text.h"

namespace {

// Copies code unit by code unit, which loses nothing because wchar_t is 16 bits on Windows.
std::wstring wide(const std::string& text) {
    const std::u16string utf16 = from_utf8(text);
    return std::wstring(utf16.begin(), utf16.end());
}

std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, so LocalFree must release it. If no message is found, length is 0 and only the
    // error number remains.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text(buffer, buffer + length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) {
        text.pop_back();
    }
    return to_utf8(text) + " (error " + std::to_string(code) + ")";
}

}  // namespace

LibraryHandle open_library(const std::string& path, std::string& error) {
    HMODULE library = LoadLibraryW(wide(path).c_str());
    if (library == nullptr) {
        error = "cannot load " + path + ": " + system_message(GetLastError());
    }
    return reinterpret_cast<LibraryHandle>(library);
}

LibraryHandle open_program(std::string& error) {
    HMODULE program = nullptr;
    // Counted, so that close_library balances it.
    if (!GetModuleHandleExW(0, nullptr, &program)) {
        error = "cannot open the program's own exports: " + system_message(GetLastError());
    }
    return reinterpret_cast<LibraryHandle>(program);
}

Procedure find_procedure(LibraryHandle library, const std::string& name) {
    return reinterpret_cast<Procedure>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void close_library(LibraryHandle library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::u16string library_path(LibraryHandle library, const std::string& opened_as) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(library), buffer.data(), buffer.size());
        if (length == 0) {
            return from_utf8(opened_as);
        }
        // A truncated path reports the full buffer size, so only a smaller length proves it
        // complete; otherwise the buffer grows from 260 to 520, 1040 and so on.
        if (length < buffer.size()) {
            return std::u16string(buffer.begin(), buffer.begin() + length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool set_addin_language(int lcid) {
    // The add-in reads the thread locale in DllMain, on the thread that loads it.
    return SetThreadLocale(static_cast<LCID>(lcid)) != 0;
}

bool set_thread_locale(int lcid) { return SetThreadLocale(static_cast<LCID>(lcid)) != 0; }

// Ignores the narrow arguments and parses the wide command line, so characters outside the ANSI
// code page survive.
std::vector<std::string> command_line(int, char**) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        const std::wstring argument = arguments[i];
        result.push_back(to_utf8(std::u16string(argument.begin(), argument.end())));
    }
    LocalFree(arguments);
    return result;
}

void use_binary_console() {
    // Text mode would write each "\n" as "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

struct Mutex::Native {
    SRWLOCK lock = SRWLOCK_INIT;
};

Mutex::Mutex() : native_(std::make_unique<Native>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() { AcquireSRWLockExclusive(&native_->lock); }
void Mutex::unlock() { ReleaseSRWLockExclusive(&native_->lock); }

struct Condition::Native {
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

Condition::Condition() : native_(std::make_unique<Native>()) {}
Condition::~Condition() = default;

void Condition::wait(Mutex& held) {
    // Releases the lock while asleep and holds it again on return. Wakeups can be spurious, so
    // callers recheck their condition in a loop.
    SleepConditionVariableSRW(&native_->condition, &held.native_->lock, INFINITE, 0);
}

void Condition::notify_all() { WakeAllConditionVariable(&native_->condition); }

struct Thread::Native {
    std::function<void()> body;
    HANDLE handle = nullptr;
};

namespace {

DWORD WINAPI thread_start(void* native) {
    static_cast<std::function<void()>*>(native)->operator()();
    return 0;
}

}  // namespace

Thread::Thread(std::function<void()> body) : native_(std::make_unique<Native>()) {
    // Stored before the thread starts, since it may run at once and reads the body through this
    // address.
    native_->body = std::move(body);
    native_->handle = CreateThread(nullptr, 0, thread_start, &native_->body, 0, nullptr);
    if (native_->handle == nullptr) {
        // The destructor does not run after this throw, so it never waits on a null handle.
        throw std::runtime_error("cannot start a thread: " + system_message(GetLastError()));
    }
}

Thread::~Thread() {
    // Blocks until the body returns, so the owner must first tell it to end, as CalculationThreads
    // does with closing_.
    WaitForSingleObject(native_->handle, INFINITE);
    CloseHandle(native_->handle);
}

int processor_count() {
    // Counts across processor groups, since one group holds at most 64; a failed call gives 0,
    // reported as 1.
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? static_cast<int>(count) : 1;
}
