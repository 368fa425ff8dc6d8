// Late-bound automation of the running Excel. The dispatch ids of the three members
// used are looked up once per process and reused for every object, so that each cell
// costs a single Invoke.
#include "medium/automation.h"

#include <new>
#include <string>

namespace medium {
namespace {

// 0: not looked up yet.
DISPID active_sheet_id = 0;
DISPID cells_id = 0;
DISPID item_id = 0;

void release(IDispatch** holder) {
    if (*holder != nullptr) {
        (*holder)->Release();
        *holder = nullptr;
    }
}

const OLECHAR* ole_text(const std::u16string& text) {
    return reinterpret_cast<const OLECHAR*>(text.c_str());
}

bool find_member(IDispatch* object, const char16_t* name, DISPID& cached_id) {
    if (cached_id != 0) {
        return true;
    }
    std::u16string writable(name);
    auto* names = const_cast<OLECHAR*>(ole_text(writable));
    DISPID id = 0;
    if (object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id) != S_OK) {
        return false;
    }
    cached_id = id;
    return true;
}

// source.name into *target. The result must be an object: any other value (an empty
// ActiveSheet, a number) is a failure rather than a pointer.
bool property_get(IDispatch* source, const char16_t* name, DISPID& cached_id, IDispatch** target) {
    release(target);
    CellValue result;
    if (source == nullptr || !find_member(source, name, cached_id)) {
        return false;
    }
    DISPPARAMS no_arguments{nullptr, nullptr, 0, 0};
    const HRESULT hr = source->Invoke(cached_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                      &no_arguments, &result.value, nullptr, nullptr);
    if (hr != S_OK) {
        return false;
    }
    if (result.value.vt != VT_DISPATCH || result.value.pdispVal == nullptr) {
        return false;
    }
    *target = result.value.pdispVal;
    (*target)->AddRef();
    return true;
}

}  // namespace

CellValue::CellValue() { VariantInit(&value); }

CellValue::CellValue(double number) : CellValue() {
    value.vt = VT_R8;
    value.dblVal = number;
}

CellValue::CellValue(std::u16string_view text) : CellValue() {
    const std::u16string terminated(text);
    BSTR b = SysAllocString(ole_text(terminated));
    if (b == nullptr) {
        throw std::bad_alloc();
    }
    value.vt = VT_BSTR;
    value.bstrVal = b;
}

CellValue::~CellValue() { VariantClear(&value); }

bool connect_excel(IDispatch** app) {
    release(app);
    CLSID clsid{};
    if (CLSIDFromProgID(ole_text(u"Excel.Application"), &clsid) != S_OK) {
        return false;
    }
    IUnknown* object = nullptr;
    if (GetActiveObject(clsid, nullptr, &object) != S_OK || object == nullptr) {
        return false;
    }
    const HRESULT hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(app));
    object->Release();
    if (hr != S_OK) {
        release(app);
        return false;
    }
    return *app != nullptr;
}

bool get_active_sheet(IDispatch* app, IDispatch** sheet) {
    return property_get(app, u"ActiveSheet", active_sheet_id, sheet);
}

bool get_cells(IDispatch* sheet, IDispatch** cells) {
    return property_get(sheet, u"Cells", cells_id, cells);
}

bool put_cell(IDispatch* cells, int row, int column, const VARIANT& value) {
    // Arguments go in reverse order: the value, the column, the row.
    CellValue arguments[3];
    if (VariantCopy(&arguments[0].value, const_cast<VARIANT*>(&value)) != S_OK) {
        throw std::bad_alloc();
    }
    arguments[1].value.vt = VT_I4;
    arguments[1].value.lVal = column;
    arguments[2].value.vt = VT_I4;
    arguments[2].value.lVal = row;
    if (cells == nullptr || !find_member(cells, u"Item", item_id)) {
        return false;
    }
    VARIANTARG packed[3] = {arguments[0].value, arguments[1].value, arguments[2].value};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{packed, &named, 3, 1};
    CellValue result;
    return cells->Invoke(item_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters,
                         &result.value, nullptr, nullptr) == S_OK;
}

}  // namespace medium
