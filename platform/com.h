// Late-bound automation: the COM and OLE Automation names the add-in uses to write
// cells of the running Excel. On Windows these are the system's own; on Linux a
// minimal stand-in with the same interface layout, so that code written against this
// header is the same on both platforms.
#pragma once

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#else

#include <cstdint>
#include <cstring>

// Windows needs the stdcall convention on 32-bit interface methods; one convention here.
#define STDMETHODCALLTYPE

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using VARTYPE = std::uint16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A counted text: the characters, terminated by a zero, preceded by their byte count.
using BSTR = OLECHAR*;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}

inline constexpr IID IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
inline constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_VARIANT = 12,
    VT_ARRAY = 0x2000,  // a flag: a SAFEARRAY of the type it is joined with
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// An array of VARIANTs of one or more dimensions, the first one varying fastest; the
// bounds are kept last dimension first, as on Windows.
struct SAFEARRAY {
    WORD cDims;
    WORD fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

struct IDispatch;
struct IUnknown;
struct ITypeInfo;

// The automation value record, laid out as on 64-bit Windows: the type, three
// reserved words, then the value.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        double dblVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        unsigned char reserved[16];
    };
};
using VARIANTARG = VARIANT;

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO;

// The virtual slots in the order of the system's interfaces.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argument_error) = 0;

protected:
    ~IDispatch() = default;
};

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// The class id registered under a program id ("Excel.Application").
HRESULT CLSIDFromProgID(LPCOLESTR prog_id, CLSID* clsid);
// The object that the host program registered as the running instance of `clsid`;
// MK_E_UNAVAILABLE when the host exports none.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);

// Arrays of VARIANTs only (VT_VARIANT), each element VT_EMPTY at first. An element is
// addressed by one index per dimension, the first dimension's first; putting and
// getting copy the VARIANT.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dimensions, SAFEARRAYBOUND* bounds);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);

BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
// The number of characters, read from the count in front of them.
inline UINT SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

// Exported by a host program that serves automation: the running object of `clsid`,
// with a reference added for the caller. The host exports it under the name
// "KalvoraRunningObject".
using RunningObjectLookup = HRESULT (*)(const CLSID* clsid, IUnknown** object);
// Exported by a host program as "KalvoraNativeObjectModel": the Window object of the
// main window it answers xlGetHwnd with, with a reference added for the caller.
using NativeObjectLookup = HRESULT (*)(std::intptr_t main_window, IDispatch** window);

#endif

#include <cstdint>
#include <vector>

namespace platform {

// Excel's workbook windows inside its main window `main_window` (the handle xlGetHwnd
// answers): the EXCEL7 children of its XLDESK child, those alone that belong to the main
// window's own thread. A window of another thread (an add-in's pane, a control) may not
// answer a message while Excel calculates, so the add-in never asks one. Linux has no
// windows: the main window stands alone.
std::vector<std::intptr_t> workbook_windows(std::intptr_t main_window);

// The object model's Window that `window` offers, with a reference for the caller;
// null when it offers none. Windows asks the window for its native object model
// through the accessibility interface (OBJID_NATIVEOM); Linux asks the host program's
// export "KalvoraNativeObjectModel".
IDispatch* native_window_object(std::intptr_t window);

}  // namespace platform
