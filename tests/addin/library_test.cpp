// The finished Linux add-in, loaded the way Excel loads it, through the host's core:
// its exports, its language, and the registration of every function it exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/registration_table.h"
#include "host/host.h"

namespace {

// Loads the add-in under `locale`; the language is fixed as it loads.
void load_under(Host& host, int lcid) {
    ASSERT_TRUE(set_addin_language(lcid));
    std::string error;
    ASSERT_TRUE(load_addin(host, KALVORA_LIBRARY, error)) << error;
}

TEST(Library, NamesItselfInTheLanguageOfTheLocale) {
    Host host;
    load_under(host, 1049);
    EXPECT_EQ(addin_manager_info(host, number_value(1)), text_value(u"Kalvora_v" KALVORA_VERSION));
    for (const char* entry_point : {"xlAutoOpen", "xlAutoClose", "xlAutoFree12", "SetExcel12EntryPt"}) {
        EXPECT_NE(find_procedure(host.library, entry_point), nullptr) << entry_point;
    }
    // Internal names stay hidden.
    for (const char* internal : {"Excel12", "_Z7Excel12iP8XLOPER12iz", "catalogue_entries", "load_message"}) {
        EXPECT_EQ(find_procedure(host.library, internal), nullptr) << internal;
    }
    unload_addin(host);
    EXPECT_TRUE(records_balanced(host.stats));
}

TEST(Library, RegistersEveryWorksheetFunctionItExports) {
    Host host;
    load_under(host, 1033);
    EXPECT_EQ(addin_manager_info(host, number_value(1)), text_value(u"Vestrand_v" KALVORA_VERSION));
    EXPECT_EQ(auto_open(host), 1);

    std::vector<std::u16string> exported;
    for (const Registration& row : registration_table) {
        if (find_procedure(host.library, std::string(row.name.begin(), row.name.end())) != nullptr) {
            exported.emplace_back(row.name);
        }
    }
    std::vector<std::u16string> registered;
    for (const RegisteredFunction& registration : host.registrations) {
        registered.push_back(registration_text(registration, 1));
        EXPECT_EQ(registration_text(registration, 6), u"Vestrand");
    }
    EXPECT_EQ(registered, exported);
    std::printf("%zu of %zu worksheet functions registered\n", registered.size(), registration_table.size());

    EXPECT_EQ(auto_close(host), 1);
    EXPECT_EQ(host.unregistered.size(), registration_table.size());
    unload_addin(host);
    EXPECT_TRUE(records_balanced(host.stats));
    EXPECT_EQ(host.stats.foreign_frees, 0);
}

}  // namespace
