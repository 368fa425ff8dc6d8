/*
 * Plays the running Excel as a chain of IDispatch objects over one global state.
 * KalvoraRunningObject hands out the application, whose ActiveSheet gives a sheet, whose Cells
 * gives the object that takes the Item puts. Names are first turned into ids by GetIDsOfNames, and
 * Invoke then accepts an id only on the matching kind of object. Puts end up in excel.cells, where
 * tests and the fake callback read them.
 */
#include "fake_excel.h"

#include <cstring>

namespace medium_test {
namespace {

FakeExcel excel;
int live_objects = 0;

constexpr DISPID active_sheet_id = 0x133;
constexpr DISPID cells_id = 0xEE;
constexpr DISPID item_id = 0xAA;

// Ignores the case of ASCII letters, as Automation names do. Both names must end together, so
// "Cell" does not match "Cells".
bool same_name(const OLECHAR* a, const char16_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    return *a == 0 && *b == 0;
}

enum class Kind { application, sheet, cells };

struct FakeObject final : IDispatch {
    Kind kind;
    // The first reference belongs to whoever receives the new object, so it is handed out without
    // a further AddRef.
    ULONG references = 1;

    explicit FakeObject(Kind k) : kind(k) { ++live_objects; }
    ~FakeObject() { --live_objects; }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!(riid == IID_IDispatch) && !(riid == IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        // The count is copied because the member is gone once the object deletes itself.
        const ULONG left = --references;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        ++excel.name_lookups;
        if (count != 1) {
            ++excel.bad_calls;
            return E_INVALIDARG;
        }
        if (same_name(names[0], u"ActiveSheet")) {
            ids[0] = active_sheet_id;
        } else if (same_name(names[0], u"Cells")) {
            ids[0] = cells_id;
        } else if (same_name(names[0], u"Item")) {
            ids[0] = item_id;
        } else {
            // An unknown name is a normal answer and does not count as a bad call.
            return DISP_E_UNKNOWNNAME;
        }
        return S_OK;
    }

    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        if (params == nullptr) {
            ++excel.bad_calls;
            return E_INVALIDARG;
        }
        if (kind == Kind::application && member == active_sheet_id) {
            // With sheet_is_object false the get still succeeds but leaves the result VT_EMPTY,
            // and the kind passed here goes unused.
            return get(flags, params, result, excel.sheet_is_object ? Kind::sheet : Kind::application, excel.sheet_is_object);
        }
        if (kind == Kind::sheet && member == cells_id) {
            return get(flags, params, result, Kind::cells, true);
        }
        if (kind == Kind::cells && member == item_id) {
            return put(flags, params);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT get(WORD flags, DISPPARAMS* params, VARIANT* result, Kind child, bool is_object) {
        if (flags != DISPATCH_PROPERTYGET || params->cArgs != 0 || result == nullptr) {
            ++excel.bad_calls;
            return E_INVALIDARG;
        }
        VariantInit(result);
        if (is_object) {
            result->vt = VT_DISPATCH;
            result->pdispVal = new FakeObject(child);
        }
        return S_OK;
    }

    // Automation passes arguments last to first, the new value in front: Item(3, 2) = 5 arrives as
    // a[0] = 5, a[1] = 2 for the column and a[2] = 3 for the row.
    HRESULT put(WORD flags, DISPPARAMS* params) {
        const VARIANTARG* a = params->rgvarg;
        if (flags != DISPATCH_PROPERTYPUT || params->cArgs != 3 || params->cNamedArgs != 1 ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || a[1].vt != VT_I4 || a[2].vt != VT_I4 ||
            (a[0].vt != VT_R8 && a[0].vt != VT_BSTR)) {
            ++excel.bad_calls;
            return DISP_E_BADPARAMCOUNT;
        }
        // With puts_allowed at 3 the fourth put fails and stores nothing, while the first three
        // cells stay. A negative limit switches this off.
        if (excel.puts_allowed >= 0 && excel.puts >= excel.puts_allowed) {
            return E_FAIL;
        }
        ++excel.puts;
        FakeCell cell;
        cell.type = a[0].vt;
        if (a[0].vt == VT_R8) {
            cell.number = a[0].dblVal;
        } else {
            // The length comes from the BSTR itself, so a zero inside the text does not cut it
            // short.
            cell.text.assign(reinterpret_cast<const char16_t*>(a[0].bstrVal), SysStringLen(a[0].bstrVal));
        }
        excel.cells[{a[2].lVal, a[1].lVal}] = cell;
        return S_OK;
    }
};

}  // namespace

FakeExcel& fake_excel() { return excel; }

// live_objects lies outside FakeExcel, so objects still held across a reset remain counted.
void reset_fake_excel(bool running) {
    excel = FakeExcel{};
    excel.running = running;
}

int live_fake_objects() { return live_objects; }

}  // namespace medium_test

// Found by the automation layer as the program's running object.
extern "C" __attribute__((visibility("default"))) HRESULT KalvoraRunningObject(const CLSID*, IUnknown** object) {
    if (!medium_test::excel.running) {
        *object = nullptr;
        return MK_E_UNAVAILABLE;
    }
    *object = new medium_test::FakeObject(medium_test::Kind::application);
    return S_OK;
}
