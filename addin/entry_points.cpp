// The add-in's entry points: process attach, registration of the worksheet functions
// with Excel, their unregistration, and the add-in manager's name.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/entry_points.h"
#include "addin/errors.h"
#include "addin/module_state.h"
#include "addin/registration_table.h"
#include "addin/xl_values.h"
#include "platform/platform.h"

std::atomic<void*> module_handle{nullptr};
std::atomic<int> message_language{1033};

void attach_module(void* module) {
    module_handle.store(module);
    message_language.store(platform::thread_language());
}

namespace {

// Register ids that Excel returned, one per row of the registration table; none for a
// row that is not registered (not linked into this build, refused by Excel, or
// unregistered since). Written by xlAutoOpen and xlAutoClose, on Excel's main thread.
std::array<std::optional<double>, registration_table.size()> registration_ids{};

// Frees records the add-in built for its own calls into Excel, as xlAutoFree12 does.
struct FreeRecord {
    void operator()(XLOPER12* record) const { xlAutoFree12(record); }
};
using OwnedRecord = std::unique_ptr<XLOPER12, FreeRecord>;

std::string ascii_name(std::u16string_view name) {
    return std::string(name.begin(), name.end());
}

// Registers one row; the argument list is released on every path.
void register_function(std::size_t index, const std::u16string& module_path,
                       const std::u16string& category) {
    const Registration& row = registration_table[index];
    std::vector<OwnedRecord> arguments;
    arguments.reserve(10 + row.arg_help.size() + 1);
    const auto add_text = [&](std::u16string text) {
        arguments.emplace_back(make_text_result(std::move(text)));
    };
    add_text(module_path);
    add_text(std::u16string(row.name));
    add_text(std::u16string(row.type_text));
    add_text(std::u16string(row.name));
    add_text(load_message(row.arg_names_id));
    arguments.emplace_back(make_number_result(1.0));  // a worksheet function
    add_text(category);
    add_text(u"");  // no shortcut
    add_text(u"");  // no help topic
    add_text(load_message(row.help_id));
    for (std::size_t i = 0; i < argument_help_count(row); ++i) {
        add_text(load_message(row.arg_help[i]));
    }
    add_text(u"");  // one empty text closes the argument helps

    std::vector<XLOPER12*> list;
    list.reserve(arguments.size());
    for (const OwnedRecord& record : arguments) {
        list.push_back(record.get());
    }
    XLOPER12 result{};
    Excel12v(xlfRegister, &result, static_cast<int>(list.size()), list.data());
    // A refused registration leaves an earlier one of the same row in place.
    if (result.xltype == xltypeNum) {
        registration_ids[index] = result.val.num;
    }
}

}  // namespace

XLL_EXPORT int XLL_CALL xlAutoOpen() {
    try {
        const std::u16string category = load_message(message::addin_name);
        std::u16string module_path;
        {
            ExcelOwned name;
            Excel12(xlGetName, &name.value, 0);
            module_path = xl_text(&name.value);
        }
        void* const module = module_handle.load();
        for (std::size_t i = 0; i < registration_table.size(); ++i) {
            // Worksheet functions of subsystems not linked into this build are skipped.
            if (platform::module_exports(module, ascii_name(registration_table[i].name).c_str())) {
                register_function(i, module_path, category);
            }
        }
    } catch (...) {
        // Nothing may escape into Excel; rows registered so far stay registered.
    }
    return 1;
}

XLL_EXPORT int XLL_CALL xlAutoClose() {
    for (std::optional<double>& id : registration_ids) {
        if (!id) {
            continue;
        }
        // The add-in's own record, on its stack: Excel must not free it.
        XLOPER12 record{};
        record.val.num = *id;
        record.xltype = xltypeNum;
        Excel12(xlfUnregister, nullptr, 1, &record);
        id.reset();
    }
    return 1;
}

XLL_EXPORT XLOPER12* XLL_CALL xlAddInManagerInfo12(const XLOPER12* action) {
    try {
        std::u16string name = load_message(message::addin_full_name);
        XLOPER12 x{};
        x.val.w = static_cast<std::int32_t>(xltypeInt);
        x.xltype = xltypeInt;
        Excel12(xlCoerce, &x, 2, const_cast<XLOPER12*>(action), &x);
        const bool show_name = x.xltype == xltypeInt && x.val.w == 1;
        xl_release(&x);
        if (show_name) {
            return make_text_result(std::move(name));
        }
        auto error = std::make_unique<XLOPER12>();
        error->val.err = xlerrValue;
        error->xltype = xltypeErr | xlbitDLLFree;
        return error.release();
    } catch (...) {
        return unspecified_error_result();
    }
}

#if defined(_WIN32)
// The Windows loader calls this on process and thread attach and detach. Only the
// process attach fixes the language: a calculation thread that Excel starts later may
// run under another thread locale, and the texts must stay in the language of the
// registrations.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void*) {
    constexpr unsigned long process_attach = 1;
    if (reason == process_attach) {
        attach_module(module);
    }
    return 1;
}
#else
// Plays the Windows process attach when the library (or a test program) is loaded.
__attribute__((constructor)) static void process_attach() {
    attach_module(platform::own_module());
}
#endif
