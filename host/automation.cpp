// The host's object model and the part of starting automation that both platforms
// share.
#include "host/automation.h"

#include <algorithm>
#include <optional>

#include "host/automation_objects.h"
#include "host/text.h"

namespace host_automation {
namespace {

// Member ids as the objects answer them; any fixed ids will do, since callers look
// them up by name. One id per name, whatever the object; tests may shift them all
// (Target::id_shift), as another Excel's object model may number them otherwise.
constexpr DISPID active_sheet_id = 0x133;
constexpr DISPID application_id = 0x94;
constexpr DISPID hwnd_id = 0x783;
constexpr DISPID workbooks_id = 0x23C;
constexpr DISPID worksheets_id = 0x1EE;
constexpr DISPID cells_id = 0xEE;
constexpr DISPID item_id = 0xAA;
constexpr DISPID range_id = 0xC5;
constexpr DISPID value_id = 0x6;

// Names compare without regard to ASCII letter case, as the object model's do.
bool member_named(const OLECHAR* name, const char* expected) {
    for (; *name != 0 && *expected != 0; ++name, ++expected) {
        const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned>(*name)) != lower(static_cast<unsigned char>(*expected))) {
            return false;
        }
    }
    // Both names must end together, otherwise "Item" would match a longer name that begins with
    // it.
    return *name == 0 && *expected == 0;
}

bool same_iid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

// The sheet an object names, or null when it is gone or automation has stopped.
Sheet* find_target_sheet(const std::string& book, const std::string& name) {
    for (Sheet* sheet : target().sheets) {
        if (same_name(sheet->book, book) && same_name(sheet->name, name)) {
            return sheet;
        }
    }
    return nullptr;
}

// A book has no record of its own: it exists as long as one of the target's sheets carries its
// name.
bool has_book(const std::string& book) {
    return std::any_of(target().sheets.begin(), target().sheets.end(),
                       [&](const Sheet* sheet) { return same_name(sheet->book, book); });
}

// Starting automation zeroes name_lookups and puts, but live_objects follows the constructor and
// destructor alone, so it still counts objects a caller holds across a stop and a new start.
AutomationStats statistics;

// The caller has already checked for VT_BSTR. The length comes from SysStringLen, not from a
// terminator, so embedded nulls survive, and a null BSTR reads as empty text.
std::string text_of(const VARIANTARG& v) {
    const auto* text = reinterpret_cast<const char16_t*>(v.bstrVal);
    return to_utf8(std::u16string(text, text == nullptr ? 0 : SysStringLen(v.bstrVal)));
}

// One object of the model, reference-counted, deleted at its last release.
struct AutomationObject final : IDispatch {
    Kind kind;
    // Book and sheet are kept as names, not as a Sheet pointer: each put looks the sheet up again,
    // so an object that outlives its sheet finds nothing rather than following a stale pointer.
    std::string book;
    std::string sheet;
    CellRange area;
    // The first reference belongs to whoever called new_object, who must release it.
    ULONG references = 1;

    AutomationObject(Kind k, std::string b, std::string s, CellRange a)
        : kind(k), book(std::move(b)), sheet(std::move(s)), area(a) {
        ++statistics.live_objects;
    }
    ~AutomationObject() { --statistics.live_objects; }
    // A copy would take over the reference count of another object and lower live_objects without
    // having raised it.
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (!same_iid(riid, IID_IDispatch) && !same_iid(riid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, which the caller releases separately.
        AddRef();
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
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

    // Resolves one name per call, so names of arguments are refused along with bad pointers. The
    // lookup does not consider the kind of object: a range also gets an id for "Workbooks", and
    // only Invoke turns the pair down.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        ++statistics.name_lookups;
        if (names == nullptr || ids == nullptr || count != 1 || names[0] == nullptr) {
            return E_INVALIDARG;
        }
        const std::pair<const char*, DISPID> members[] = {
            {"ActiveSheet", active_sheet_id}, {"Application", application_id}, {"Hwnd", hwnd_id},
            {"Workbooks", workbooks_id},      {"Worksheets", worksheets_id},   {"Cells", cells_id},
            {"Item", item_id},                {"Range", range_id},             {"Value", value_id},
        };
        for (const auto& [name, id] : members) {
            if (member_named(names[0], name)) {
                // Invoke subtracts the same shift. With a shift of 1000, "Item" is answered as
                // 1170 and comes back to 170, which is item_id.
                ids[0] = id + target().id_shift;
                return S_OK;
            }
        }
        ids[0] = -1;  // DISPID_UNKNOWN
        return DISP_E_UNKNOWNNAME;
    }

    // Chooses by kind, member and flags together. A caller walks from the application through
    // Workbooks, Item(book), Worksheets and Item(sheet), or straight through ActiveSheet, to a
    // worksheet, then takes Cells or Range and puts values there. Each step except Hwnd answers a
    // new object that the caller must release.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID shifted_member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (params == nullptr) {
            return E_INVALIDARG;
        }
        // An empty sheet list means automation has stopped; objects still held then fail on every
        // member.
        if (target().sheets.empty()) {
            return E_FAIL;
        }
        const DISPID member = shifted_member - target().id_shift;
        // Puts are handled before the check for a get, since they need no result and would be
        // turned away there.
        if (kind == Kind::cells && member == item_id && (flags & DISPATCH_PROPERTYPUT) != 0) {
            return put_item(*params);
        }
        if (kind == Kind::range && member == value_id && (flags & DISPATCH_PROPERTYPUT) != 0) {
            return put_value(*params);
        }
        // The flag is tested by mask, so a get combined with DISPATCH_METHOD passes. All branches
        // below write to result on success, hence the null check.
        if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const bool no_arguments = params->cArgs == 0;
        if (kind == Kind::application && member == active_sheet_id && no_arguments) {
            const Sheet* active = target().active;
            return active == nullptr ? E_FAIL : answer(result, Kind::worksheet, active->book, active->name);
        }
        // Application is the one member a window object answers, and so the way from it into the
        // rest of the model.
        if ((kind == Kind::application || kind == Kind::window) && member == application_id && no_arguments) {
            return answer(result, Kind::application);
        }
        if (kind == Kind::application && member == hwnd_id && no_arguments) {
            // The main window as a 32-bit number, as Excel answers it.
            result->vt = VT_I4;
            // A nonzero hwnd_shift makes this number differ from platform_window(), so a caller
            // comparing the two finds no match.
            result->lVal = static_cast<LONG>(platform_window() + target().hwnd_shift);
            return S_OK;
        }
        if (kind == Kind::application && member == workbooks_id && no_arguments) {
            return answer(result, Kind::workbooks);
        }
        if (kind == Kind::workbook && member == worksheets_id && no_arguments) {
            return answer(result, Kind::worksheets, book);
        }
        if (kind == Kind::worksheet && member == cells_id && no_arguments) {
            return answer(result, Kind::cells, book, sheet);
        }
        if (kind == Kind::worksheet && member == range_id) {
            // Range("B2:D4") or Range("B2"), in the A1 style.
            if (params->cArgs != 1 || params->rgvarg == nullptr || params->rgvarg[0].vt != VT_BSTR) {
                return DISP_E_TYPEMISMATCH;
            }
            const std::optional<CellRange> area = parse_cell_range(text_of(params->rgvarg[0]));
            return area ? answer(result, Kind::range, book, sheet, *area) : DISP_E_BADINDEX;
        }
        // Items are found by name only; a numeric index is a type mismatch.
        if ((kind == Kind::workbooks || kind == Kind::worksheets) && member == item_id) {
            if (params->cArgs != 1 || params->rgvarg == nullptr || params->rgvarg[0].vt != VT_BSTR) {
                return DISP_E_TYPEMISMATCH;
            }
            const std::string name = text_of(params->rgvarg[0]);
            if (kind == Kind::workbooks) {
                // The workbook keeps the name as the caller spelled it, whereas a worksheet below
                // takes the spelling of the sheet found. Later lookups compare either through
                // same_name.
                return has_book(name) ? answer(result, Kind::workbook, name) : DISP_E_BADINDEX;
            }
            const Sheet* found = find_target_sheet(book, name);
            return found != nullptr ? answer(result, Kind::worksheet, found->book, found->name) : DISP_E_BADINDEX;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    static HRESULT answer(VARIANT* result, Kind child, std::string child_book = {}, std::string child_sheet = {},
                          CellRange child_area = {}) {
        result->vt = VT_DISPATCH;
        // The new object's first reference passes to the caller inside the VARIANT, so clearing
        // that VARIANT releases it.
        result->pdispVal = new_object(child, std::move(child_book), std::move(child_sheet), child_area);
        return S_OK;
    }

    // A cell's value from what a put hands over: a number or a text; nothing else.
    static std::optional<Value> cell_of(const VARIANT& value) {
        if (value.vt == VT_R8) {
            return number_value(value.dblVal);
        }
        if (value.vt == VT_I4) {
            return number_value(value.lVal);
        }
        if (value.vt == VT_BSTR) {
            const auto* text = reinterpret_cast<const char16_t*>(value.bstrVal);
            return text_value(std::u16string(text, text == nullptr ? 0 : SysStringLen(value.bstrVal)));
        }
        // VT_EMPTY, VT_BOOL and by-reference variants end here too, so a put cannot blank a cell
        // with an empty variant.
        return std::nullopt;
    }

    // Range.Value = one value (every cell gets it) or a 2-D array of values of the
    // range's own shape. Counted as one put; every value is checked before a cell is
    // written, so the range is written whole or not at all.
    HRESULT put_value(const DISPPARAMS& params) {
        // By the Automation convention the new value of a property put is a named argument with
        // the id DISPID_PROPERTYPUT; without that name the call is refused.
        if (params.cArgs != 1 || params.cNamedArgs != 1 || params.rgvarg == nullptr ||
            params.rgdispidNamedArgs == nullptr || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_BADPARAMCOUNT;
        }
        const VARIANTARG& value = params.rgvarg[0];
        Sheet* written = find_target_sheet(book, sheet);
        if (written == nullptr) {
            return DISP_E_TYPEMISMATCH;
        }
        // Both corners belong to the area: B2:D4 has 4 - 2 + 1 = 3 rows and as many columns.
        const long rows = area.last.row - area.first.row + 1;
        const long columns = area.last.column - area.first.column + 1;
        std::vector<Value> cells;
        // The type must match exactly. An array of plain doubles, for instance, goes on to cell_of
        // and is refused.
        if (value.vt == (VT_ARRAY | VT_VARIANT)) {
            SAFEARRAY* array = value.parray;
            LONG row_low = 0, row_high = -1, column_low = 0, column_high = -1;
            if (array == nullptr || SafeArrayGetDim(array) != 2 || SafeArrayGetLBound(array, 1, &row_low) != S_OK ||
                SafeArrayGetUBound(array, 1, &row_high) != S_OK || SafeArrayGetLBound(array, 2, &column_low) != S_OK ||
                SafeArrayGetUBound(array, 2, &column_high) != S_OK) {
                return DISP_E_TYPEMISMATCH;
            }
            // Only the extents count, not the lower bounds: rows numbered 0 to 2 or 1 to 3 both
            // fit a range three rows high.
            if (row_high - row_low + 1 != rows || column_high - column_low + 1 != columns) {
                return DISP_E_BADINDEX;
            }
            for (LONG i = row_low; i <= row_high; ++i) {
                for (LONG j = column_low; j <= column_high; ++j) {
                    LONG at[2] = {i, j};
                    VARIANT element;
                    VariantInit(&element);
                    if (SafeArrayGetElement(array, at, &element) != S_OK) {
                        return DISP_E_BADINDEX;
                    }
                    const std::optional<Value> cell = cell_of(element);
                    // SafeArrayGetElement hands over a copy that must be freed here. This comes
                    // after cell_of has taken its own copy of any text, and before the early
                    // return, which would otherwise leak it.
                    VariantClear(&element);
                    if (!cell) {
                        return DISP_E_TYPEMISMATCH;
                    }
                    // Values are collected row by row, the order in which the writing loop below
                    // consumes them.
                    cells.push_back(*cell);
                }
            }
        } else if (const std::optional<Value> cell = cell_of(value)) {
            cells.assign(static_cast<std::size_t>(rows * columns), *cell);
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        Target& sheets = target();
        // Checked after the arguments and before the first write, so a put refused for lack of
        // budget changes no cell.
        if (sheets.puts_left == 0) {
            return E_FAIL;
        }
        std::size_t k = 0;
        for (int i = area.first.row; i <= area.last.row; ++i) {
            for (int j = area.first.column; j <= area.last.column; ++j) {
                write_cell(*written, i, j, std::move(cells[k++]));
            }
        }
        // A whole range costs one put, as a single cell does in put_item. A limit of 2 goes to 1,
        // then to 0, and the third put fails; a negative value means no limit and stays as it is.
        sheets.puts_left -= sheets.puts_left > 0 ? 1 : 0;
        ++statistics.puts;
        return S_OK;
    }

    // Item(row, column) = value: the arguments come in reverse, the value first and
    // named as the property-put argument.
    HRESULT put_item(const DISPPARAMS& params) {
        if (params.cArgs != 3 || params.cNamedArgs != 1 || params.rgvarg == nullptr ||
            params.rgdispidNamedArgs == nullptr || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_BADPARAMCOUNT;
        }
        // For Item(5, 2) = 7.5 the array holds 7.5, then column 2, then row 5.
        const VARIANTARG& value = params.rgvarg[0];
        const VARIANTARG& column = params.rgvarg[1];
        const VARIANTARG& row = params.rgvarg[2];
        Sheet* written = find_target_sheet(book, sheet);
        if (row.vt != VT_I4 || column.vt != VT_I4 || written == nullptr) {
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
        Target& sheets = target();
        if (sheets.puts_left == 0) {
            return E_FAIL;
        }
        // A cell that write_cell rejects uses up no budget and is not counted as a put.
        if (!write_cell(*written, row.lVal, column.lVal, std::move(cell))) {
            return E_INVALIDARG;
        }
        sheets.puts_left -= sheets.puts_left > 0 ? 1 : 0;
        ++statistics.puts;
        return S_OK;
    }
};

}  // namespace

// The one state shared by the objects and the functions below. Objects keep no copy of it, so
// replacing its contents at once changes what those already handed out answer.
Target& target() {
    static Target sheets;
    return sheets;
}

// Kept outside Target, so neither starting nor stopping automation resets it; it holds until
// offer_hung_window is called again.
bool hung_window = false;

bool hung_window_wanted() { return hung_window; }

IDispatch* new_object(Kind kind, std::string book, std::string sheet, CellRange area) {
    return new AutomationObject(kind, std::move(book), std::move(sheet), area);
}

}  // namespace host_automation

namespace {

// Common part of both start_automation overloads. It keeps the sheet pointers without owning them,
// so the sheets must stay in place until stop_automation.
void start(std::vector<Sheet*> sheets, Sheet* active, AutomationRoutes routes) {
    host_automation::Target& target = host_automation::target();
    target.sheets = std::move(sheets);
    target.active = active;
    // Each route is on unless the other was asked for alone, so any further value of
    // AutomationRoutes turns on both.
    target.window = routes != AutomationRoutes::table;
    target.table = routes != AutomationRoutes::window;
    // The put limit and the shifts return to their defaults here, so limit_automation_puts and
    // shift_automation_members take effect only when called after the start.
    target.puts_left = -1;
    target.id_shift = 0;
    target.hwnd_shift = 0;
    host_automation::statistics.name_lookups = 0;
    host_automation::statistics.puts = 0;
    // Opened last, when the target is completely filled in and can already be asked.
    host_automation::open_platform_side();
}

}  // namespace

void start_automation(Workspace& workspace, AutomationRoutes routes) {
    std::vector<Sheet*> sheets;
    for (Sheet& sheet : workspace.sheets) {
        sheets.push_back(&sheet);
    }
    start(std::move(sheets), active_sheet(workspace), routes);
}

void start_automation(Sheet& sheet, AutomationRoutes routes) { start({&sheet}, &sheet, routes); }

// The platform side closes while the target is still filled; emptying it afterwards makes objects
// that callers still hold fail in Invoke.
void stop_automation() {
    host_automation::close_platform_side();
    host_automation::target() = {};
}

// Answers 0 when automation is stopped or was started with the table route alone.
std::intptr_t automation_window() {
    const host_automation::Target& target = host_automation::target();
    return target.sheets.empty() || !target.window ? 0 : host_automation::platform_window();
}

const AutomationStats& automation_stats() { return host_automation::statistics; }

// A limit of 0 makes the very next put fail; every negative argument becomes -1, no limit.
void limit_automation_puts(long puts) { host_automation::target().puts_left = puts < 0 ? -1 : puts; }

void offer_hung_window(bool on) { host_automation::hung_window = on; }

// Works at once, also on ids a caller looked up earlier: after a change from 0 to 16 the old id of
// Cells, 0xEE, is read as 0xDE and matches no member.
void shift_automation_members(long ids, std::intptr_t main_window) {
    host_automation::target().id_shift = static_cast<DISPID>(ids);
    host_automation::target().hwnd_shift = main_window;
}
