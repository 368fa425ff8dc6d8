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

class X87ControlWord {
public:
    X87ControlWord()
    {
        asm volatile("fnstcw %0" : "=m"(saved_));
        if (saved_ != runtime_control_word) {
            asm volatile("fldcw %0" : : "m"(runtime_control_word));
        }
    }
    ~X87ControlWord()
    {
        if (saved_ != runtime_control_word) {
            asm volatile("fldcw %0" : : "m"(saved_));
        }
    }
    X87ControlWord(const X87ControlWord&) = delete;
    X87ControlWord& operator=(const X87ControlWord&) = delete;

private:
    std::uint16_t saved_;
};

}  // namespace

extern "C" {

// The runtime's thread-attach callback calls _fpreset, which runs fninit: in a thread
// Excel creates after loading the add-in that would set the x87 unit to 64-bit precision
// under Excel's own code. This definition takes the place of the runtime's.
void _fpreset() {}

// The link wraps these runtime functions (-Wl,--wrap=NAME): the add-in's calls come
// here, __real_NAME is the runtime's own.
double __real_pow(double, double);
double __real_exp(double);
double __real_log(double);
double __real_cbrt(double);

double __wrap_pow(double x, double y)
{
    const X87ControlWord fixed;
    return __real_pow(x, y);
}

double __wrap_exp(double x)
{
    const X87ControlWord fixed;
    return __real_exp(x);
}

double __wrap_log(double x)
{
    const X87ControlWord fixed;
    return __real_log(x);
}

double __wrap_cbrt(double x)
{
    const X87ControlWord fixed;
    return __real_cbrt(x);
}

}  // extern "C"
