// The Calc extension's two services:
//   org.kalvora.calc.Functions  the worksheet functions (an add-in of Calc, described in
//                               its configuration, Kalvora.xcu);
//   org.kalvora.calc.LoadJob    run when a document is loaded: binds the formulas of a
//                               workbook written for Excel to the functions (below).
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XLocalizable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XServiceName.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/implbase4.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <org/kalvora/calc/XFunctions.hpp>
#include <uno/lbnames.h>

#include <map>
#include <vector>

#include "calc/uno.h"
#include "calc/gas_arguments.h"
#include "calc/sheet_writers.h"
#include "water/worksheet_functions.h"

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

constexpr char functions_name[] = "org.kalvora.calc.Functions";
constexpr char load_job_name[] = "org.kalvora.calc.LoadJob";

class Functions
    : public cppu::WeakImplHelper4<org::kalvora::calc::XFunctions, css::lang::XServiceName, css::lang::XServiceInfo,
                                   css::lang::XLocalizable> {
public:
    explicit Functions(Reference<css::uno::XComponentContext> context) : m_context(std::move(context)) {}

    // The language of the error texts: Calc sets the office's language.
    void SAL_CALL setLocale(const css::lang::Locale& locale) override {
        m_locale = locale;
        m_language = locale.Language == "ru" ? calc::Language::russian : calc::Language::english;
    }
    css::lang::Locale SAL_CALL getLocale() override { return m_locale; }

    OUString SAL_CALL getServiceName() override { return functions_name; }
    OUString SAL_CALL getImplementationName() override { return functions_name; }
    sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
    Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return supported_names(); }
    static Sequence<OUString> supported_names() { 
        const OUString names[] = {OUString(functions_name), OUString("com.sun.star.sheet.AddIn")};
        return Sequence<OUString>(names, 2);
    }

#include "calc_methods.inc"

private:
    Reference<css::uno::XComponentContext> m_context;
    css::lang::Locale m_locale{"en", "US", ""};
    calc::Language m_language = calc::Language::english;
};

// LibreOffice before 24.2 does not bind a function that a workbook from Excel calls by
// its plain name (or with Excel's _xll. prefix) to an add-in: the formula stays an
// unknown name (#NAME?). Entering the formula again under the add-in's own name binds
// it. The document's modified state is kept: nothing the user wrote has changed.

// Upper-case worksheet name -> the interface's method.
const std::map<OUString, OUString>& methods_by_upper_name() {
    static const std::map<OUString, OUString> names = [] {
        std::map<OUString, OUString> out;
#define KALVORA_FUNCTION_NAMES(name, method) out.emplace(OUString(#name).toAsciiUpperCase(), OUString(#method));
#include "calc_methods.inc"
        return out;
    }();
    return names;
}

bool is_name_character(sal_Unicode c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// "K3" for column 10, row 2 (0-based).
OUString cell_name(sal_Int32 column, sal_Int32 row) {
    OUString letters;
    for (sal_Int32 c = column + 1; c > 0; c = (c - 1) / 26) {
        letters = OUString(static_cast<sal_Unicode>('A' + (c - 1) % 26)) + letters;
    }
    return letters + OUString::number(row + 1);
}

// An open parenthesis of the formula: a call of a function that writes a block, and
// how many arguments it has so far.
struct Open {
    sal_Int32 default_rows = 0;  // rows below the formula of the block Excel writes by default; 0: no such call
    sal_Int32 separators = 0;
    bool content = false;
};

// The formula of the cell at (column, row) with every call of one of our functions by
// a plain or _xll. name written under the add-in's own name. X_Y, Y_X and loadCmp
// without a top-left cell get the one Excel takes: the cell below the formula, or for
// loadCmp the cell two rows below. Texts in quotes are left alone.
OUString bound_formula(const OUString& formula, sal_Int32 column, sal_Int32 row) {
    OUStringBuffer out;
    std::vector<Open> open;
    const sal_Int32 n = formula.getLength();
    for (sal_Int32 i = 0; i < n;) {
        const sal_Unicode c = formula[i];
        if (c != ' ' && c != ')' && !open.empty()) open.back().content = true;
        if (c == '"' || c == '\'') {
            const sal_Int32 start = i++;
            while (i < n && formula[i] != c) ++i;
            ++i;
            out.append(formula.copy(start, std::min(i, n) - start));
            continue;
        }
        if (c == '(') {
            open.push_back({});
        } else if (c == ';' && !open.empty()) {
            ++open.back().separators;
        } else if (c == ')' && !open.empty()) {
            const Open call = open.back();
            open.pop_back();
            const sal_Int32 arguments = call.separators + (call.content ? 1 : 0);
            if (call.default_rows > 0 && arguments < 2) {
                out.append(';').append(cell_name(column, row + call.default_rows));
            }
        }
        if (!is_name_character(c)) {
            out.append(c);
            ++i;
            continue;
        }
        const sal_Int32 start = i;
        while (i < n && is_name_character(formula[i])) ++i;
        OUString name = formula.copy(start, i - start);
        if (i < n && formula[i] == '(') {
            OUString plain = name;
            if (plain.startsWithIgnoreAsciiCase("_xll.")) plain = plain.copy(5);
            const OUString upper = plain.toAsciiUpperCase();
            const auto method = methods_by_upper_name().find(upper);
            if (method != methods_by_upper_name().end()) {
                // Calc's programmatic name for an add-in function: service.method
                name = OUString::createFromAscii(functions_name) + "." + method->second;
                open.push_back({upper == "LOADCMP" ? 2 : (upper == "X_Y" || upper == "Y_X") ? 1 : 0});
                out.append(name).append('(');
                ++i;
                continue;
            }
        }
        out.append(name);
    }
    return out.makeStringAndClear();
}

void bind_formulas(const Reference<css::sheet::XSpreadsheetDocument>& document) {
    const Reference<css::container::XIndexAccess> sheets(document->getSheets(), UNO_QUERY);
    if (!sheets.is()) return;
    for (sal_Int32 s = 0; s < sheets->getCount(); ++s) {
        const Reference<css::sheet::XCellRangesQuery> query(sheets->getByIndex(s), UNO_QUERY);
        if (!query.is()) continue;
        const Reference<css::sheet::XSheetCellRanges> formulas = query->queryContentCells(css::sheet::CellFlags::FORMULA);
        const Reference<css::container::XEnumeration> cells = formulas->getCells()->createEnumeration();
        while (cells->hasMoreElements()) {
            const Reference<css::table::XCell> cell(cells->nextElement(), UNO_QUERY);
            const Reference<css::sheet::XCellAddressable> addressable(cell, UNO_QUERY);
            if (!cell.is() || !addressable.is()) continue;
            const css::table::CellAddress at = addressable->getCellAddress();
            const OUString formula = cell->getFormula();
            const OUString bound = bound_formula(formula, at.Column, at.Row);
            if (bound != formula) cell->setFormula(bound);
        }
    }
}

class LoadJob : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
public:
    Any SAL_CALL execute(const Sequence<css::beans::NamedValue>& arguments) override {
        Reference<css::frame::XModel> model;
        for (const css::beans::NamedValue& argument : arguments) {
            if (argument.Name != "Environment") continue;
            Sequence<css::beans::NamedValue> environment;
            argument.Value >>= environment;
            for (const css::beans::NamedValue& entry : environment) {
                if (entry.Name == "Model") entry.Value >>= model;
            }
        }
        const Reference<css::sheet::XSpreadsheetDocument> document(model, UNO_QUERY);
        if (!document.is()) return Any();
        try {
            const Reference<css::util::XModifiable> modifiable(model, UNO_QUERY);
            const bool was_modified = modifiable.is() && modifiable->isModified();
            bind_formulas(document);
            if (modifiable.is() && !was_modified) modifiable->setModified(false);
        } catch (const css::uno::Exception&) {
            // a document that cannot be read this way keeps its formulas as they are
        }
        return Any();
    }

    OUString SAL_CALL getImplementationName() override { return load_job_name; }
    sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
    Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return supported_names(); }
    static Sequence<OUString> supported_names() { 
        const OUString name(load_job_name);
        return Sequence<OUString>(&name, 1);
    }
};

Reference<css::uno::XInterface> SAL_CALL create_functions(const Reference<css::uno::XComponentContext>& context) {
    return static_cast<cppu::OWeakObject*>(new Functions(context));
}

Reference<css::uno::XInterface> SAL_CALL create_load_job(const Reference<css::uno::XComponentContext>&) {
    return static_cast<cppu::OWeakObject*>(new LoadJob);
}

}  // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* name, void*, void*) {
    Reference<css::lang::XSingleComponentFactory> factory;
    if (rtl_str_compare(name, functions_name) == 0) {
        factory = cppu::createSingleComponentFactory(create_functions, functions_name, Functions::supported_names());
    } else if (rtl_str_compare(name, load_job_name) == 0) {
        factory = cppu::createSingleComponentFactory(create_load_job, load_job_name, LoadJob::supported_names());
    }
    if (!factory.is()) return nullptr;
    factory->acquire();
    return factory.get();
}

extern "C" SAL_DLLPUBLIC_EXPORT void SAL_CALL component_getImplementationEnvironment(const char** name, uno_Environment**) {
    *name = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}
