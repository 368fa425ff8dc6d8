// The finished Linux add-in, loaded the way a host loads it: dlopen, then the entry
// points, with this program's fake Excel as the host's "MdCallBack12".
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "addin/registration_table.h"
#include "tests/addin/fake_excel.h"

namespace {

using AutoOpen = int(XLL_CALL*)();
using AddInManagerInfo = XLOPER12*(XLL_CALL*)(const XLOPER12*);
using AutoFree = void(XLL_CALL*)(XLOPER12*);

// Loads the add-in under `locale`; the language is fixed as it loads.
void* load_under(const char* locale) {
    setenv("LC_ALL", locale, 1);
    void* library = dlopen(KALVORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return library;
}

template <class F>
F entry(void* library, const char* name) {
    const auto f = reinterpret_cast<F>(dlsym(library, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

std::u16string add_in_name(void* library) {
    XLOPER12 one{};
    one.val.num = 1;
    one.xltype = xltypeNum;
    XLOPER12* result = entry<AddInManagerInfo>(library, "xlAddInManagerInfo12")(&one);
    EXPECT_EQ(result->xltype, 0x4002u);
    std::u16string name(result->val.str + 1, result->val.str[0]);
    entry<AutoFree>(library, "xlAutoFree12")(result);
    return name;
}

TEST(Library, NamesItselfInTheLanguageOfTheLocale) {
    void* library = load_under("ru_RU.UTF-8");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(add_in_name(library), u"Kalvora_v" KALVORA_VERSION);
    for (const char* entry_point : {"xlAutoOpen", "xlAutoClose", "xlAutoFree12", "SetExcel12EntryPt"}) {
        EXPECT_NE(dlsym(library, entry_point), nullptr) << entry_point;
    }
    // Internal names stay hidden.
    for (const char* internal : {"Excel12", "_Z7Excel12iP8XLOPER12iz", "catalogue_entries", "load_message"}) {
        EXPECT_EQ(dlsym(library, internal), nullptr) << internal;
    }
}

TEST(Library, RegistersEveryWorksheetFunctionItExports) {
    void* library = load_under("en_US.UTF-8");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(add_in_name(library), u"Vestrand_v" KALVORA_VERSION);
    fake_excel::reset();
    EXPECT_EQ(entry<AutoOpen>(library, "xlAutoOpen")(), 1);

    std::vector<std::u16string> exported;
    for (const Registration& row : registration_table) {
        if (dlsym(library, std::string(row.name.begin(), row.name.end()).c_str()) != nullptr) {
            exported.emplace_back(row.name);
        }
    }
    std::vector<std::u16string> registered;
    for (const fake_excel::Call& call : fake_excel::calls_of(xlfRegister)) {
        registered.push_back(call.arguments.at(1).text);
        EXPECT_EQ(call.arguments.at(6).text, u"Vestrand");
    }
    EXPECT_EQ(registered, exported);
    std::printf("%zu of %zu worksheet functions registered\n", registered.size(), registration_table.size());

    EXPECT_EQ(entry<AutoOpen>(library, "xlAutoClose")(), 1);
    EXPECT_EQ(fake_excel::calls_of(xlfUnregister).size(), registration_table.size());
    EXPECT_TRUE(fake_excel::state().outstanding.empty());
    EXPECT_EQ(fake_excel::state().bad_frees, 0);
}

}  // namespace
