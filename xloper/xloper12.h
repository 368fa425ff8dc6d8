// The value record that crosses between Excel and the add-in, with the type codes,
// flags, error numbers, return codes and function numbers of Excel's C API that the
// add-in uses. Written from the API's documented data model; the layout must match
// Excel's on 64-bit and 32-bit Windows alike.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling convention of every function that Excel calls: __stdcall on 32-bit Windows,
// the one platform convention everywhere else.
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define XLL_CALL __stdcall
#else
#define XLL_CALL
#endif

// Exported entry points and worksheet functions. On Windows the export list is the
// module-definition file (it fixes the undecorated names on 32-bit); on Linux the
// library is built with hidden visibility and these names are made visible.
#if defined(_WIN32)
#define XLL_EXPORT extern "C"
#else
#define XLL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Rectangle on the current sheet, 0-based, inclusive.
struct XLREF12 {
    std::int32_t rwFirst;
    std::int32_t rwLast;
    std::int32_t colFirst;
    std::int32_t colLast;
};

// Rectangles on one sheet, several for a union of areas: `count` of them follow.
struct XLMREF12 {
    std::uint16_t count;
    XLREF12 reftbl[1];
};

// Excel's id of a sheet in a reference to it: pointer-sized.
using IDSHEET = std::uintptr_t;

struct XLOPER12 {
    union alignas(8) Value {
        double num;
        char16_t* str;  // counted text: str[0] = length, str[1..length], then a 0
        std::int32_t xbool;
        std::int32_t err;
        std::int32_t w;
        struct {
            std::uint16_t count;
            XLREF12 ref;
        } sref;
        struct {
            XLMREF12* lpmref;
            IDSHEET idSheet;
        } mref;
        struct {
            XLOPER12* lparray;  // rows * columns cells, row by row
            std::int32_t rows;
            std::int32_t columns;
        } array;
        unsigned char reserved[24];  // the widest member of Excel's own union
    } val;
    std::uint32_t xltype;
};

static_assert(sizeof(XLOPER12::Value) == 24, "XLOPER12 value union must be 24 bytes");
static_assert(offsetof(XLOPER12, xltype) == 24, "xltype must sit at offset 24");
static_assert(sizeof(XLOPER12) == 32, "XLOPER12 must be 32 bytes");

using LPXLOPER12 = XLOPER12*;

// Excel's callback: function number, argument count, argument array, result record.
using Excel12Callback = int(XLL_CALL*)(int function, int count, XLOPER12** arguments, XLOPER12* result);

// Type codes (xltype)
inline constexpr std::uint32_t xltypeNum = 0x0001;
inline constexpr std::uint32_t xltypeStr = 0x0002;
inline constexpr std::uint32_t xltypeBool = 0x0004;
inline constexpr std::uint32_t xltypeRef = 0x0008;
inline constexpr std::uint32_t xltypeErr = 0x0010;
inline constexpr std::uint32_t xltypeFlow = 0x0020;
inline constexpr std::uint32_t xltypeMulti = 0x0040;
inline constexpr std::uint32_t xltypeMissing = 0x0080;
inline constexpr std::uint32_t xltypeNil = 0x0100;
inline constexpr std::uint32_t xltypeSRef = 0x0400;
inline constexpr std::uint32_t xltypeInt = 0x0800;

// Ownership flags in xltype
inline constexpr std::uint32_t xlbitXLFree = 0x1000;   // Excel owns the memory
inline constexpr std::uint32_t xlbitDLLFree = 0x4000;  // the add-in wants it back in xlAutoFree12

// Error values (val.err)
inline constexpr std::int32_t xlerrNull = 0;
inline constexpr std::int32_t xlerrDiv0 = 7;
inline constexpr std::int32_t xlerrValue = 15;
inline constexpr std::int32_t xlerrRef = 23;
inline constexpr std::int32_t xlerrName = 29;
inline constexpr std::int32_t xlerrNum = 36;
inline constexpr std::int32_t xlerrNA = 42;

// Return codes of the callback
inline constexpr int xlretSuccess = 0;
inline constexpr int xlretAbort = 1;
inline constexpr int xlretInvXlfn = 2;
inline constexpr int xlretInvCount = 4;
inline constexpr int xlretInvXloper = 8;
inline constexpr int xlretStackOvfl = 16;
inline constexpr int xlretFailed = 32;
inline constexpr int xlretUncalced = 64;

// Function numbers
inline constexpr int xlSpecial = 0x4000;
inline constexpr int xlFree = 0 | xlSpecial;
inline constexpr int xlCoerce = 2 | xlSpecial;
inline constexpr int xlSheetNm = 5 | xlSpecial;
inline constexpr int xlGetHwnd = 8 | xlSpecial;
inline constexpr int xlGetName = 9 | xlSpecial;
inline constexpr int xlfCaller = 89;
inline constexpr int xlfRegister = 149;
inline constexpr int xlfUnregister = 201;
