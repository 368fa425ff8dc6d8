// Late-bound automation. The dispatch id of each member name is looked up once and
// reused for every object (the object model gives a name one id on every interface), so
// that each cell costs a single Invoke. An id is forgotten when a call through it fails,
// in case it was another Excel's, and looked up again at the next use.
#include "addin/automation.h"

#include <cstdint>
#include <new>
#include <string>

namespace addin {
namespace {

// A member name and its id, once looked up. Any id is valid, DISPID_VALUE (0) among them.
struct Member {
    const char16_t* name;
    DISPID id = 0;
    bool known = false;
};

Member application_member{u"Application"};
Member hwnd_member{u"Hwnd"};
Member workbooks_member{u"Workbooks"};
Member worksheets_member{u"Worksheets"};
Member cells_member{u"Cells"};
Member item_member{u"Item"};
Member range_member{u"Range"};
Member value_member{u"Value"};

void release(IDispatch** holder) {
    if (*holder != nullptr) {
        (*holder)->Release();
        *holder = nullptr;
    }
}

const OLECHAR* ole_text(const std::u16string& text) {
    return reinterpret_cast<const OLECHAR*>(text.c_str());
}

bool find_member(IDispatch* object, Member& member) {
    if (member.known) {
        return true;
    }
    std::u16string writable(member.name);
    auto* names = const_cast<OLECHAR*>(ole_text(writable));
    DISPID id = 0;
    if (object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id) != S_OK) {
        return false;
    }
    member.id = id;
    member.known = true;
    return true;
}

// object.member(arguments) as `flags` asks; the member's id is forgotten when the call fails.
bool invoke(IDispatch* object, Member& member, WORD flags, DISPPARAMS& parameters, CellValue& result) {
    if (object == nullptr || !find_member(object, member)) {
        return false;
    }
    const HRESULT hr =
        object->Invoke(member.id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result.value, nullptr, nullptr);
    if (hr != S_OK) {
        member.known = false;
    }
    return hr == S_OK;
}

// source.member (or source.member(key) with a key) into *target. The result must be
// an object: any other value (an empty sheet, a number) is a failure, not a pointer.
// The key is only read, whatever the signature says.
bool property_get(IDispatch* source, Member& member, IDispatch** target, const CellValue* key = nullptr) {
    release(target);
    DISPPARAMS parameters{nullptr, nullptr, 0, 0};
    if (key != nullptr) {
        parameters = DISPPARAMS{const_cast<VARIANT*>(&key->value), nullptr, 1, 0};
    }
    CellValue result;
    if (!invoke(source, member, DISPATCH_PROPERTYGET, parameters, result) || result.value.vt != VT_DISPATCH ||
        result.value.pdispVal == nullptr) {
        return false;
    }
    *target = result.value.pdispVal;
    (*target)->AddRef();
    return true;
}

// collection.Item(name) of source.collection_member.
bool item_by_name(IDispatch* source, Member& collection_member, std::u16string_view name, IDispatch** target) {
    release(target);
    const CellValue key(name);
    DispatchHolder collection;
    return property_get(source, collection_member, &collection.pointer) &&
           property_get(collection.pointer, item_member, target, &key);
}

// Whether app is the Excel whose main window is `main_window`: its Hwnd, a 32-bit
// number as xlGetHwnd gives it too.
bool has_main_window(IDispatch* app, std::intptr_t main_window) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CellValue hwnd;
    return invoke(app, hwnd_member, DISPATCH_PROPERTYGET, none, hwnd) && hwnd.value.vt == VT_I4 &&
           static_cast<std::uint32_t>(hwnd.value.lVal) == static_cast<std::uint32_t>(main_window);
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

bool connect_excel_window(std::intptr_t main_window, IDispatch** app) {
    release(app);
    // A workbook window answers with a Window, whose Application is the Excel that owns
    // it: accepted only when that is the Excel of the main window.
    for (const std::intptr_t book_window : platform::workbook_windows(main_window)) {
        DispatchHolder window;
        window.pointer = platform::native_window_object(book_window);
        if (window.pointer != nullptr && property_get(window.pointer, application_member, app)) {
            if (has_main_window(*app, main_window)) {
                return true;
            }
            release(app);
        }
    }
    return false;
}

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

bool get_workbook(IDispatch* app, std::u16string_view name, IDispatch** book) {
    return item_by_name(app, workbooks_member, name, book);
}

bool get_worksheet(IDispatch* book, std::u16string_view name, IDispatch** sheet) {
    return item_by_name(book, worksheets_member, name, sheet);
}

bool get_cells(IDispatch* sheet, IDispatch** cells) { return property_get(sheet, cells_member, cells); }

bool put_cell(IDispatch* cells, int row, int column, const VARIANT& value) {
    // Arguments go in reverse order: the value, the column, the row. The value is only
    // read, whatever the signature says.
    VARIANTARG arguments[3];
    arguments[0] = value;
    VariantInit(&arguments[1]);
    arguments[1].vt = VT_I4;
    arguments[1].lVal = column;
    VariantInit(&arguments[2]);
    arguments[2].vt = VT_I4;
    arguments[2].lVal = row;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{arguments, &named, 3, 1};
    CellValue result;
    return invoke(cells, item_member, DISPATCH_PROPERTYPUT, parameters, result);
}

namespace {

// "H3:K6": the A1-style address of a block of cells, 1-based.
std::u16string a1_address(int first_row, int first_column, int last_row, int last_column) {
    const auto cell = [](int row, int column) {
        std::u16string letters;
        for (int c = column; c > 0; c = (c - 1) / 26) {
            letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (c - 1) % 26));
        }
        for (const char ch : std::to_string(row)) {
            letters += static_cast<char16_t>(ch);
        }
        return letters;
    };
    return cell(first_row, first_column) + u":" + cell(last_row, last_column);
}

}  // namespace

CellBlock::CellBlock(int rows_, int columns_) : rows(rows_), columns(columns_) {
    VariantInit(&value);
    // Rows first, as Range.Value lays a block out; both 1-based as Excel's own arrays.
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 1}, {static_cast<ULONG>(columns), 1}};
    SAFEARRAY* array = rows > 0 && columns > 0 ? SafeArrayCreate(VT_VARIANT, 2, bounds) : nullptr;
    if (array == nullptr) {
        throw std::bad_alloc();
    }
    value.vt = VT_ARRAY | VT_VARIANT;
    value.parray = array;
}

CellBlock::~CellBlock() { VariantClear(&value); }

void CellBlock::set(int row, int column, const CellValue& cell) {
    LONG at[2] = {row + 1, column + 1};
    if (SafeArrayPutElement(value.parray, at, const_cast<VARIANT*>(&cell.value)) != S_OK) {
        throw std::bad_alloc();
    }
}

bool put_range(IDispatch* sheet, int row, int column, const CellBlock& block) {
    IDispatch* range = nullptr;
    const CellValue address(a1_address(row, column, row + block.rows - 1, column + block.columns - 1));
    if (!property_get(sheet, range_member, &range, &address)) {
        return false;
    }
    HRESULT hr = E_FAIL;
    if (find_member(range, value_member)) {
        VARIANTARG argument = block.value;  // lent, not copied: the block keeps it
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{&argument, &named, 1, 1};
        CellValue result;
        hr = range->Invoke(value_member.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters,
                           &result.value, nullptr, nullptr);
    }
    range->Release();
    return hr == S_OK;
}

}  // namespace addin
