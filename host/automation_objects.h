// The host's automation object model, as a running Excel offers it to late-bound
// callers: the application, whose ActiveSheet has Cells, whose Item(row, column) can
// be set to a number or a text. Setting a cell writes into the sheet being
// calculated. Used by the Linux and the Windows automation sides alike.
#pragma once

#include <cstring>
#include <string>

#include "host/sheet.h"
#include "platform/com.h"

namespace host_automation {

// Member ids as the objects answer them; any fixed non-zero ids will do, since callers
// look them up by name.
inline constexpr DISPID active_sheet_id = 0x133;
inline constexpr DISPID cells_id = 0xEE;
inline constexpr DISPID item_id = 0xAA;

// Names compare without regard to ASCII letter case, as the object model's do.
inline bool member_named(const OLECHAR* name, const char* expected) {
    for (; *name != 0 && *expected != 0; ++name, ++expected) {
        const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned>(*name)) != lower(static_cast<unsigned char>(*expected))) {
            return false;
        }
    }
    return *name == 0 && *expected == 0;
}

inline bool same_iid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

enum class Kind { application, sheet, cells };

// One object of the model, reference-counted, deleted at its last release. Every
// object writes into the sheet that is active when it is called.
struct AutomationObject final : IDispatch {
    Kind kind;
    Sheet** active_sheet;  // where start_automation put the sheet; null outside it
    ULONG references = 1;

    AutomationObject(Kind k, Sheet** sheet) : kind(k), active_sheet(sheet) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (!same_iid(riid, IID_IDispatch) && !same_iid(riid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (names == nullptr || ids == nullptr || count != 1 || names[0] == nullptr) {
            return E_INVALIDARG;
        }
        if (member_named(names[0], "ActiveSheet")) {
            ids[0] = active_sheet_id;
        } else if (member_named(names[0], "Cells")) {
            ids[0] = cells_id;
        } else if (member_named(names[0], "Item")) {
            ids[0] = item_id;
        } else {
            ids[0] = -1;  // DISPID_UNKNOWN
            return DISP_E_UNKNOWNNAME;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (params == nullptr) {
            return E_INVALIDARG;
        }
        if (kind == Kind::application && member == active_sheet_id) {
            return get_object(flags, *params, result, Kind::sheet);
        }
        if (kind == Kind::sheet && member == cells_id) {
            return get_object(flags, *params, result, Kind::cells);
        }
        if (kind == Kind::cells && member == item_id && (flags & DISPATCH_PROPERTYPUT) != 0) {
            return put_item(*params);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT get_object(WORD flags, const DISPPARAMS& params, VARIANT* result, Kind child) {
        if ((flags & DISPATCH_PROPERTYGET) == 0 || params.cArgs != 0 || result == nullptr) {
            return DISP_E_BADPARAMCOUNT;
        }
        if (*active_sheet == nullptr) {
            return E_FAIL;
        }
        result->vt = VT_DISPATCH;
        result->pdispVal = new AutomationObject(child, active_sheet);
        return S_OK;
    }

    // Item(row, column) = value: the arguments come in reverse, the value first and
    // named as the property-put argument.
    HRESULT put_item(const DISPPARAMS& params) {
        if (params.cArgs != 3 || params.cNamedArgs != 1 || params.rgvarg == nullptr ||
            params.rgdispidNamedArgs == nullptr || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_BADPARAMCOUNT;
        }
        const VARIANTARG& value = params.rgvarg[0];
        const VARIANTARG& column = params.rgvarg[1];
        const VARIANTARG& row = params.rgvarg[2];
        if (row.vt != VT_I4 || column.vt != VT_I4 || *active_sheet == nullptr) {
            return DISP_E_TYPEMISMATCH;
        }
        Value cell;
        if (value.vt == VT_R8) {
            cell = number_value(value.dblVal);
        } else if (value.vt == VT_I4) {
            cell = number_value(value.lVal);
        } else if (value.vt == VT_BSTR) {
            const auto* text = reinterpret_cast<const char16_t*>(value.bstrVal);
            cell = text_value(std::u16string(text, text == nullptr ? 0 : SysStringLen(value.bstrVal)));
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        return write_cell(**active_sheet, row.lVal, column.lVal, std::move(cell)) ? S_OK : E_INVALIDARG;
    }
};

}  // namespace host_automation
