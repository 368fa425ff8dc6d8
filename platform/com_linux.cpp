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

// Walks both texts in step until they differ or one ends. Only A to Z are folded, by adding 32
// ('E' 69 becomes 'e' 101); other characters must match exactly.
bool equal_ignoring_ascii_case(const OLECHAR* a, const char16_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    // Both must have ended here, otherwise a mere prefix such as "Excel" would equal
    // "Excel.Application".
    return *a == 0 && *b == 0;
}

// A counted text is a 32-bit byte count followed by the characters and a zero; the
// pointer handed out points at the characters.
BSTR allocate_text(const OLECHAR* text, std::size_t length) {
    // Keeps the byte count within its 32-bit prefix: at most 2147483646 characters, which take
    // 4294967292 bytes.
    if (length > (0xFFFFFFFFu - 2) / sizeof(OLECHAR)) {
        return nullptr;
    }
    // Four characters take 4 + 5 * 2 = 14 bytes, while the stored count is 8 because it leaves out
    // the terminating zero.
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
    // Closing only gives back the reference taken by dlopen. The main program stays loaded, so the
    // symbol's address remains valid.
    dlclose(program);
    return symbol;
}

}  // namespace

// Knows a single program id, compared without regard to ASCII case. On failure the caller's class
// id is left as it was.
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
    // The object was set to null above, so the caller sees null when the host exports no lookup.
    // Otherwise the host's status is passed on unchanged, and it is the host that judges the class
    // id.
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
    // Only S_OK counts here; other success codes are treated as no object too. The reference the
    // host added passes to the caller.
    if (lookup == nullptr || lookup(window, &object) != S_OK) {
        return nullptr;
    }
    return object;
}

}  // namespace platform

void VariantInit(VARIANT* v) {
    // Zeroes the whole record without looking at it, so a text or object it still held would not
    // be released. Use VariantClear for a record that owns something.
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

// Releases what the record owns according to its type, then makes it empty, so clearing it again
// does no harm. The type must be valid on entry: an uninitialised record needs VariantInit first.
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
    // An array is owned by its record. SafeArrayDestroy calls back into this function for each
    // element.
    case VT_ARRAY | VT_VARIANT:
        SafeArrayDestroy(v->parray);
        break;
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

// Makes the destination an independent owner of the value: texts are duplicated, objects gain a
// reference, and plain values are copied bitwise. The destination must be initialised, since its
// old content is cleared first; it stays empty when the copy fails.
HRESULT VariantCopy(VARIANT* destination, VARIANT* source) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    // Without this, clearing the destination would destroy the source before it is copied.
    if (destination == source) {
        return S_OK;
    }
    VariantClear(destination);
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
        // The length comes from the stored count, not from a search for a zero, so zeros inside
        // the text survive the copy.
        copy.bstrVal = allocate_text(source->bstrVal, SysStringLen(source->bstrVal));
        if (copy.bstrVal == nullptr) {
            return E_OUTOFMEMORY;
        }
    } else if (source->vt == VT_DISPATCH && source->pdispVal != nullptr) {
        source->pdispVal->AddRef();
    } else if ((source->vt & VT_ARRAY) != 0) {
        return DISP_E_TYPEMISMATCH;  // no copies of arrays here
    }
    *destination = copy;
    return S_OK;
}

// Copies up to the first zero. Null gives null, whereas an empty text gives a real allocation of
// length 0.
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
        // The allocation begins at the byte count, 4 bytes before the characters, and free needs
        // that address.
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
    }
}

namespace {

// Where the element at `indices` lies; -1 outside the bounds.
long element_offset(const SAFEARRAY* array, const LONG* indices) {
    // With 3 rows and 2 columns, both counted from 1, the indices {2, 2} give 1 * 1 + 1 * 3 = 4.
    // The stride grows from 1 to 3 after the first dimension.
    long offset = 0;
    long stride = 1;
    for (UINT d = 0; d < array->cDims; ++d) {
        // Dimension d is kept at the end less d.
        const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - d];
        const long index = static_cast<long>(indices[d]) - bound.lLbound;
        // A dimension without elements refuses every index here.
        if (index < 0 || index >= static_cast<long>(bound.cElements)) {
            return -1;
        }
        offset += index * stride;
        stride *= static_cast<long>(bound.cElements);
    }
    return offset;
}

// The product does not depend on the order of the bounds. SafeArrayCreate has limited it, so it
// cannot overflow.
std::size_t element_count(const SAFEARRAY* array) {
    std::size_t count = 1;
    for (UINT d = 0; d < array->cDims; ++d) {
        count *= array->rgsabound[d].cElements;
    }
    return count;
}

}  // namespace

// Takes the bounds first dimension first and stores them reversed, the order on which
// element_offset and the bound queries rely. The result is released with SafeArrayDestroy.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dimensions, SAFEARRAYBOUND* bounds) {
    if (vt != VT_VARIANT || dimensions == 0 || dimensions > 60 || bounds == nullptr) {
        return nullptr;
    }
    std::size_t count = 1;
    for (UINT d = 0; d < dimensions; ++d) {
        // Dividing the limit instead of multiplying the count avoids overflow and keeps the data
        // below 2 GiB. The test for zero prevents a division by zero.
        if (bounds[d].cElements != 0 && count > 0x7FFFFFFFu / sizeof(VARIANT) / bounds[d].cElements) {
            return nullptr;
        }
        count *= bounds[d].cElements;
    }
    // SAFEARRAY already contains one bound, so only dimensions - 1 more are added.
    auto* array = static_cast<SAFEARRAY*>(
        std::calloc(1, sizeof(SAFEARRAY) + (dimensions - 1) * sizeof(SAFEARRAYBOUND)));
    if (array == nullptr) {
        return nullptr;
    }
    array->cDims = static_cast<WORD>(dimensions);
    array->cbElements = sizeof(VARIANT);
    for (UINT d = 0; d < dimensions; ++d) {
        array->rgsabound[dimensions - 1 - d] = bounds[d];
    }
    // An empty array still gets one record, because calloc may answer null for a size of zero,
    // which would look like a failed allocation.
    auto* data = static_cast<VARIANT*>(std::calloc(count == 0 ? 1 : count, sizeof(VARIANT)));
    if (data == nullptr) {
        std::free(array);
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        VariantInit(&data[i]);
    }
    array->pvData = data;
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) {
        return S_OK;
    }
    auto* data = static_cast<VARIANT*>(array->pvData);
    // The elements are cleared while the bounds and data still exist, which releases the texts and
    // objects they own.
    for (std::size_t i = 0; i < element_count(array); ++i) {
        VariantClear(&data[i]);
    }
    std::free(data);
    std::free(array);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

// Dimensions count from 1 here, so with two of them dimension 1 is found at rgsabound[1].
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr || dimension < 1 || dimension > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *bound = array->rgsabound[array->cDims - dimension].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr || dimension < 1 || dimension > array->cDims) {
        return DISP_E_BADINDEX;
    }
    // The upper bound is inclusive: 3 elements from 1 end at 3. An empty dimension from 1 gives 0,
    // one below its lower bound.
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dimension];
    *bound = b.lLbound + static_cast<LONG>(b.cElements) - 1;
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    const long at = element_offset(array, indices);
    if (at < 0) {
        return DISP_E_BADINDEX;
    }
    // The element takes its own copy and its former value is released; the caller keeps the value
    // passed in. Arrays as elements are refused by VariantCopy.
    return VariantCopy(static_cast<VARIANT*>(array->pvData) + at, static_cast<VARIANT*>(value));
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    const long at = element_offset(array, indices);
    if (at < 0) {
        return DISP_E_BADINDEX;
    }
    auto* destination = static_cast<VARIANT*>(value);
    // The caller's record may be uninitialised, and VariantCopy would clear whatever it seemed to
    // own. A value already held there is therefore not released. The caller must clear the copy it
    // receives.
    VariantInit(destination);
    return VariantCopy(destination, static_cast<VARIANT*>(array->pvData) + at);
}
