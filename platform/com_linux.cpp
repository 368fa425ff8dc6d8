// The automation stand-in on Linux: counted texts, value records, one program id and
// the running object that the host program exports.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/com.h"

namespace {

// The class id of "Excel.Application", as registered on Windows.
constexpr CLSID excel_application_clsid{
    0x00024500, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool equal_ignoring_ascii_case(const OLECHAR* a, const char16_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    return *a == 0 && *b == 0;
}

// A counted text is a 32-bit byte count followed by the characters and a zero; the
// pointer handed out points at the characters.
BSTR allocate_text(const OLECHAR* text, std::size_t length) {
    if (length > (0xFFFFFFFFu - 2) / sizeof(OLECHAR)) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(
        std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    const auto bytes = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* characters = reinterpret_cast<OLECHAR*>(block + sizeof bytes);
    if (length != 0) {
        std::memcpy(characters, text, length * sizeof(OLECHAR));
    }
    characters[length] = 0;
    return characters;
}

// A symbol that the main program exports; null when it has none.
void* program_symbol(const char* name) {
    void* program = dlopen(nullptr, RTLD_LAZY);
    if (program == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(program, name);
    dlclose(program);
    return symbol;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR prog_id, CLSID* clsid) {
    if (prog_id == nullptr || clsid == nullptr) {
        return E_INVALIDARG;
    }
    if (!equal_ignoring_ascii_case(prog_id, u"Excel.Application")) {
        return CO_E_CLASSSTRING;
    }
    *clsid = excel_application_clsid;
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    const auto lookup = reinterpret_cast<RunningObjectLookup>(program_symbol("KalvoraRunningObject"));
    if (lookup == nullptr) {
        return MK_E_UNAVAILABLE;
    }
    return lookup(&clsid, object);
}

namespace platform {

std::vector<std::intptr_t> workbook_windows(std::intptr_t main_window) { return {main_window}; }

IDispatch* native_window_object(std::intptr_t window) {
    const auto lookup = reinterpret_cast<NativeObjectLookup>(program_symbol("KalvoraNativeObjectModel"));
    IDispatch* object = nullptr;
    if (lookup == nullptr || lookup(window, &object) != S_OK) {
        return nullptr;
    }
    return object;
}

}  // namespace platform

void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (v == nullptr) {
        return E_INVALIDARG;
    }
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_DISPATCH:
        if (v->pdispVal != nullptr) {
            v->pdispVal->Release();
        }
        break;
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return allocate_text(text, length);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
    }
}
