// The 32-bit add-in in a host whose floating-point state is not the default and whose
// code keeps the stack only 4-byte aligned, as 32-bit Excel's may. Checks that loading
// the add-in, starting a thread and calling a water and a gas function leave the x87
// control word and MXCSR as the host set them, that a thread started after the load
// begins with the system's initial control word (the runtime's thread-attach reset is
// gone), and that the answers equal those computed under the default state.
//
//   fp_state_test.exe Kalvora32.xll     (exit code 0: passed)
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xloper/xloper12.h"

namespace {

// Rounding toward zero (53-bit significand, as Windows sets it): x87 arithmetic that
// followed the caller's control word would show in the last bits of the answers. (A
// narrower precision would not do under qemu, which also narrows x87 loads and stores,
// and a double result travels on the x87 stack in the 32-bit calling convention.)
constexpr std::uint16_t host_control_word = 0x0E7F;
// All SSE exceptions masked with every sticky flag already raised (the add-in's
// arithmetic cannot add to them), denormals flushed and read as zero.
constexpr std::uint32_t host_mxcsr = 0x9FFF;

struct FpState {
    std::uint16_t control_word;
    std::uint32_t mxcsr;
    bool operator==(const FpState&) const = default;
};

FpState current_state()
{
    FpState s{};
    asm volatile("fnstcw %0" : "=m"(s.control_word));
    asm volatile("stmxcsr %0" : "=m"(s.mxcsr));
    return s;
}

void set_state(const FpState& s)
{
    asm volatile("fldcw %0" : : "m"(s.control_word));
    asm volatile("ldmxcsr %0" : : "m"(s.mxcsr));
}

int checks = 0;
int failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    ++checks;
    failures += ok ? 0 : 1;
}

// The control bits of the state: MXCSR without the sticky exception flags, which any
// arithmetic raises.
bool same_control(const FpState& a, const FpState& b)
{
    return a.control_word == b.control_word && (a.mxcsr & ~0x3Fu) == (b.mxcsr & ~0x3Fu);
}

void check_state(const FpState& expected, const char* when)
{
    const FpState now = current_state();
    char text[160];
    std::snprintf(text, sizeof text, "%s: x87 control word %04x (expected %04x), MXCSR %08x (expected %08x)", when,
                  unsigned{now.control_word}, unsigned{expected.control_word}, unsigned{now.mxcsr},
                  unsigned{expected.mxcsr});
    check(now == expected, text);
}

// Calls a __stdcall function with `bytes` bytes of arguments from `arguments`, with the
// stack pointer at 4 modulo 16 at the call. Returns the x87 result (double functions)
// or the 32-bit integer result.
struct CallResult {
    double number;
    std::uint32_t integer;
};

CallResult call_misaligned(const void* function, const void* arguments, std::uint32_t bytes, bool returns_double)
{
    struct Frame {
        const void* function;
        const void* arguments;
        std::uint32_t bytes;
        std::uint32_t returns_double;
        double number;
        std::uint32_t integer;
    } frame{function, arguments, bytes, returns_double ? 1u : 0u, 0, 0};
    asm volatile(
        "mov %%esp, %%esi\n\t"
        "and $-16, %%esp\n\t"
        "sub $12, %%esp\n\t"  // 4 modulo 16, kept by reserving the arguments' bytes rounded up to 16
        "mov 8(%%edi), %%ecx\n\t"
        "add $15, %%ecx\n\t"
        "and $-16, %%ecx\n\t"
        "sub %%ecx, %%esp\n\t"
        "mov 8(%%edi), %%ecx\n\t"
        "shr $2, %%ecx\n\t"
        "mov 4(%%edi), %%edx\n\t"
        "xor %%eax, %%eax\n"
        "1:\n\t"
        "cmp %%ecx, %%eax\n\t"
        "je 2f\n\t"
        "mov (%%edx,%%eax,4), %%ebx\n\t"
        "mov %%ebx, (%%esp,%%eax,4)\n\t"
        "inc %%eax\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "call *(%%edi)\n\t"
        "mov %%eax, 24(%%edi)\n\t"
        "cmpl $0, 12(%%edi)\n\t"
        "je 3f\n\t"
        "fstpl 16(%%edi)\n"
        "3:\n\t"
        "mov %%esi, %%esp\n\t"
        :
        : "D"(&frame)
        : "eax", "ebx", "ecx", "edx", "esi", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "memory",
          "cc");
    return {frame.number, frame.integer};
}

using Free = void(__stdcall*)(XLOPER12*);

struct Answers {
    double water;  // lam_pt(1 bar; 200 °C): pow and exp
    double gas;    // eta_ptX(1 bar; 500 °C; "NaturalGas"): pow, exp and cbrt
};

struct ThreadWork {
    HMODULE addin;
    bool odd_state;          // compute under the host's non-default state
    FpState initial;         // the thread's state when it started
    FpState after;           // after the calls (odd_state only)
    Answers answers;
};

Answers compute(HMODULE addin)
{
    const void* lam_pt = reinterpret_cast<const void*>(GetProcAddress(addin, "lam_pt"));
    const void* eta_ptX = reinterpret_cast<const void*>(GetProcAddress(addin, "eta_ptX"));
    const auto free = reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(addin, "xlAutoFree12")));
    Answers a{NAN, NAN};
    if (lam_pt == nullptr || eta_ptX == nullptr || free == nullptr) {
        return a;
    }
    const double water_arguments[2] = {1, 200};
    a.water = call_misaligned(lam_pt, water_arguments, sizeof water_arguments, true).number;

    static char16_t name[] = u"\x000aNaturalGas";
    XLOPER12 gas{};
    gas.val.str = name;
    gas.xltype = xltypeStr;
    struct {
        double p, t;
        XLOPER12* gas;
    } gas_arguments{1, 500, &gas};
    // 20 bytes of arguments: what follows the pointer is the record's padding.
    XLOPER12* result = reinterpret_cast<XLOPER12*>(call_misaligned(eta_ptX, &gas_arguments, 20, false).integer);
    if (result != nullptr && (result->xltype & ~xlbitDLLFree) == xltypeNum) {
        a.gas = result->val.num;
    }
    if (result != nullptr && (result->xltype & xlbitDLLFree) != 0) {
        free(result);
    }
    return a;
}

// Calls the add-in's thread-attach notifications (its TLS callbacks, then its entry
// point) as Windows does in every new thread before the thread's own code. Wine restores
// a new thread's initial floating-point state after them, so this is how a change they
// make shows here.
void deliver_thread_attach(HMODULE addin)
{
    auto* base = reinterpret_cast<unsigned char*>(addin);
    const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& tls = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (tls.VirtualAddress != 0) {
        const auto* directory = reinterpret_cast<IMAGE_TLS_DIRECTORY*>(base + tls.VirtualAddress);
        for (auto* callback = reinterpret_cast<PIMAGE_TLS_CALLBACK*>(directory->AddressOfCallBacks);
             callback != nullptr && *callback != nullptr; ++callback) {
            (*callback)(addin, DLL_THREAD_ATTACH, nullptr);
        }
    }
    using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, void*);
    const auto entry = reinterpret_cast<Entry>(base + nt->OptionalHeader.AddressOfEntryPoint);
    entry(addin, DLL_THREAD_ATTACH, nullptr);
}

DWORD WINAPI thread_main(void* parameter)
{
    auto& work = *static_cast<ThreadWork*>(parameter);
    work.initial = current_state();
    if (work.addin == nullptr) {
        return 0;
    }
    if (work.odd_state) {
        set_state({host_control_word, host_mxcsr});
        deliver_thread_attach(work.addin);
    }
    work.answers = compute(work.addin);
    work.after = current_state();
    return 0;
}

ThreadWork run_thread(HMODULE addin, bool odd_state)
{
    ThreadWork work{addin, odd_state, {}, {}, {NAN, NAN}};
    HANDLE thread = CreateThread(nullptr, 0, thread_main, &work, 0, nullptr);
    if (thread == nullptr) {
        check(false, "CreateThread");
        return work;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return work;
}

bool close_to(double x, double expected, double tolerance)
{
    return std::fabs(x - expected) <= tolerance * std::fabs(expected);
}

}  // namespace

// The runtime's thread-attach callback of this program would reset the x87 unit in every
// new thread, as the add-in's did, and hide what the add-in does: it resets nothing.
extern "C" void _fpreset() {}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fp_state_test ADDIN\n");
        return 2;
    }
    // The state every new thread of this process starts with, before the add-in exists.
    const FpState system_initial = run_thread(nullptr, false).initial;

    const FpState host{host_control_word, host_mxcsr};
    set_state(host);
    HMODULE addin = LoadLibraryA(argv[1]);
    check(addin != nullptr, "the add-in loads");
    if (addin == nullptr) {
        return 1;
    }
    check_state(host, "after loading, in the loading thread");

    const ThreadWork reference = run_thread(addin, false);
    check(reference.initial == system_initial, "a thread started after the load begins with the system's state");
    check(same_control(reference.after, system_initial), "calls under the default state leave it as it was");
    const ThreadWork odd = run_thread(addin, true);
    check(odd.after == host, "the thread-attach notifications and the calls leave the host's state as it was");
    check_state(host, "after the threads ended, in the loading thread");

    // The values of the Linux build, whose C library rounds pow, exp and log differently
    // in the last bits.
    check(close_to(reference.answers.water, 0.03336838005759221, 1e-13), "lam_pt(1;200) under the default state");
    check(close_to(reference.answers.gas, 2.3453317212305448e-05, 1e-13),
          "eta_ptX(1;500;\"NaturalGas\") under the default state");
    check(std::memcmp(&odd.answers.water, &reference.answers.water, sizeof(double)) == 0,
          "lam_pt: the same bits under the host's state and a 4-byte aligned stack");
    check(std::memcmp(&odd.answers.gas, &reference.answers.gas, sizeof(double)) == 0,
          "eta_ptX: the same bits under the host's state and a 4-byte aligned stack");
    std::printf("lam_pt %.17g, eta_ptX %.17g\n", odd.answers.water, odd.answers.gas);

    FreeLibrary(addin);
    check_state(host, "after unloading");
    std::printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
