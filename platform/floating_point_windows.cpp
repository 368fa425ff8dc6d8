// The add-in and the floating-point state of the threads Excel lends it.
//
// Excel owns every thread the add-in runs in, and with it the x87 control word and
// MXCSR: the add-in leaves both as it finds them. Our own arithmetic is SSE2 on either
// bitness and needs nothing from the x87 unit; the MinGW runtime's pow, exp, log and
// cbrt, however, compute on the x87 stack, and their results follow its precision
// control (Windows starts threads at 53 bits, a reset gives 64, some libraries set 24).
// They run here under one fixed control word, put back afterwards, so that a result
// does not depend on which thread computed it nor on the bitness of the add-in.
#include <cstdint>

namespace {

// All x87 exceptions masked, 64-bit significand, rounding to nearest: the precision the
// runtime's long-double routines are written for.
const std::uint16_t runtime_control_word = 0x037F;

// Calls the runtime's `f` under that control word and puts the caller's back. On 32-bit
// the result comes back on the x87 stack with more than double precision: it is rounded
// to double (moved to an SSE register) while the fixed control word still holds.
template <typename... Arguments>
double under_runtime_control_word(double (*f)(Arguments...), Arguments... arguments)
{
    std::uint16_t saved;
    asm volatile("fnstcw %0" : "=m"(saved) : : "memory");
    asm volatile("fldcw %0" : : "m"(runtime_control_word) : "memory");
    double result = f(arguments...);
    asm volatile("" : "+x"(result));
    asm volatile("fldcw %0" : : "m"(saved) : "memory");
    return result;
}

}  // namespace

extern "C" {

// The runtime's TLS callback has a thread-attach branch that calls _fpreset, which runs
// fninit: reached, it would set the x87 unit of every thread Excel starts after loading
// the add-in to 64-bit precision under Excel's own code. This definition takes the place
// of the runtime's, so that no runtime version can do so.
void _fpreset() {}

// The link wraps these runtime functions (-Wl,--wrap=NAME): the add-in's calls come
// here, __real_NAME is the runtime's own.
double __real_pow(double, double);
double __real_exp(double);
double __real_log(double);
double __real_cbrt(double);

double __wrap_pow(double x, double y) { return under_runtime_control_word(__real_pow, x, y); }
double __wrap_exp(double x) { return under_runtime_control_word(__real_exp, x); }
double __wrap_log(double x) { return under_runtime_control_word(__real_log, x); }
double __wrap_cbrt(double x) { return under_runtime_control_word(__real_cbrt, x); }

}  // extern "C"
