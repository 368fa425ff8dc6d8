// Registration with Excel, unregistration, the add-in manager's name, and the export
// list against the registration table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "addin/entry_points.h"
#include "addin/errors.h"
#include "addin/registration_table.h"
#include "tests/addin/fake_excel.h"
#include "tests/addin/language.h"

// Worksheet functions that this test program exports, one per kind of type text, so
// that registration finds them in its own module as it finds the real ones.
XLL_EXPORT double XLL_CALL tsat_p(double) { return 0; }
XLL_EXPORT double XLL_CALL h_pt(double, double) { return 0; }
XLL_EXPORT XLOPER12* XLL_CALL X_Y(XLOPER12*, XLOPER12*) { return nullptr; }
XLL_EXPORT XLOPER12* XLL_CALL M_X(XLOPER12*) { return nullptr; }
XLL_EXPORT XLOPER12* XLL_CALL h_ptX(double, double, XLOPER12*, XLOPER12*) { return nullptr; }
XLL_EXPORT XLOPER12* XLL_CALL rho_psY(double, double, XLOPER12*) { return nullptr; }
XLL_EXPORT XLOPER12* XLL_CALL loadCmp(XLOPER12*, XLOPER12*) { return nullptr; }

namespace {

using fake_excel::Call;
using fake_excel::Value;

const std::vector<std::u16string> exported_here = {u"h_pt", u"tsat_p", u"X_Y", u"M_X",
                                                   u"h_ptX", u"rho_psY", u"loadCmp"};

class Registering : public testing::Test {
protected:
    void SetUp() override {
        fake_excel::reset();
        attach_under_locale("en_US.UTF-8");
    }
    void TearDown() override {
        EXPECT_TRUE(fake_excel::state().outstanding.empty()) << "a record Excel filled in was not freed";
        EXPECT_EQ(fake_excel::state().bad_frees, 0);
    }
};

std::vector<std::u16string> registered_names() {
    std::vector<std::u16string> names;
    for (const Call& call : fake_excel::calls_of(xlfRegister)) {
        names.push_back(call.arguments.at(1).text);
    }
    return names;
}

// A registration as Excel receives it: texts, except the macro type, a number.
void expect_registration(const Call& call, const std::vector<std::u16string>& texts) {
    ASSERT_EQ(call.arguments.size(), texts.size() + 1) << "the first text: " << texts.size();
    for (std::size_t i = 0, t = 0; i < call.arguments.size(); ++i) {
        const Value& a = call.arguments[i];
        if (i == 5) {
            EXPECT_EQ(a.xltype & ~xlbitDLLFree, xltypeNum);
            EXPECT_EQ(a.num, 1.0);
            continue;
        }
        EXPECT_EQ(a.xltype & ~xlbitDLLFree, xltypeStr) << "argument " << i;
        EXPECT_EQ(a.text, texts[t++]) << "argument " << i;
    }
}

TEST_F(Registering, RegistersTheFunctionsOfThisModuleInTableOrder) {
    EXPECT_EQ(xlAutoOpen(), 1);
    EXPECT_EQ(registered_names(), exported_here);
    const auto calls = fake_excel::calls_of(xlfRegister);
    ASSERT_EQ(calls.size(), exported_here.size());
    const std::u16string path = u"C:\\Add-ins\\Kalvora64.xll";
    expect_registration(calls[1], {path, u"tsat_p", u"BB", u"tsat_p", u"pressure", u"Vestrand", u"", u"",
                                   u"Water saturation temperature as a function of pressure", u"[bar]", u""});
    expect_registration(calls[4], {path, u"h_ptX", u"QBBUQ", u"h_ptX",
                                   u"pressure;temperature;massComposition;ashContent", u"Vestrand", u"", u"",
                                   u"Entalpy of gas mixture as a function of pressure, temperature, mass "
                                   u"composition and ash content",
                                   u"[bar]", u"[°C]", u"range", u"[kg/kg]", u""});
    expect_registration(calls[6], {path, u"loadCmp", u"QQU#", u"loadCmp", u"fileName;topLeftCell", u"Vestrand",
                                   u"", u"", u"Load .cmp file", u"file name", u"top left cell", u""});
    // 10 arguments, one help per argument of the type text, one closing empty text.
    for (const Call& call : calls) {
        const std::u16string& type_text = call.arguments.at(2).text;
        EXPECT_EQ(call.arguments.size(), 10 + argument_count(type_text) + 1) << fake_excel::utf8(type_text);
        EXPECT_EQ(call.arguments.back().text, u"");
    }
}

TEST_F(Registering, RussianTexts) {
    attach_under_locale("ru_RU.UTF-8");
    xlAutoOpen();
    const auto calls = fake_excel::calls_of(xlfRegister);
    ASSERT_EQ(calls.size(), exported_here.size());
    expect_registration(calls[0], {u"C:\\Add-ins\\Kalvora64.xll", u"h_pt", u"BBB", u"h_pt",
                                   u"давление;температура", u"Kalvora", u"", u"",
                                   u"Энтальпия воды как функция от давления и температуры", u"[бар]", u"[°C]",
                                   u""});
}

TEST_F(Registering, CloseUnregistersTheStoredIdsInTableOrder) {
    xlAutoOpen();
    // A second open overwrites the ids. A failed registration does not stop the others;
    // its id is whatever the result held.
    fake_excel::reset();
    fake_excel::state().next_register_id = 2000;
    fake_excel::state().failing_registrations = {u"M_X"};
    xlAutoOpen();
    EXPECT_EQ(registered_names(), exported_here);
    EXPECT_EQ(xlAutoClose(), 1);

    const auto calls = fake_excel::calls_of(xlfUnregister);
    ASSERT_EQ(calls.size(), registration_table.size());
    std::int64_t value_bits = xlerrValue;  // the error record's value area as it came back
    double failed_id = 0;
    std::memcpy(&failed_id, &value_bits, sizeof failed_id);
    double next_id = 2000;
    for (std::size_t i = 0; i < registration_table.size(); ++i) {
        const std::u16string name(registration_table[i].name);
        const bool registered = std::find(exported_here.begin(), exported_here.end(), name) != exported_here.end();
        const double expected = !registered ? 0 : name == u"M_X" ? failed_id : next_id++;
        ASSERT_EQ(calls[i].arguments.size(), 1u);
        EXPECT_EQ(calls[i].arguments[0].xltype, 0x4001u);
        EXPECT_EQ(calls[i].arguments[0].num, expected) << "row " << i;
    }
}

TEST_F(Registering, AddInManagerNamesTheAddInForActionOneOnly) {
    std::u16string one;
    std::u16string word;
    const struct {
        const char* what;
        XLOPER12 action;
        bool named;
    } cases[] = {
        {"1", fake_excel::number(1), true},
        {"integer 1", fake_excel::integer(1), true},
        {"text 1", fake_excel::text(u"1", one), true},
        {"2", fake_excel::number(2), false},
        {"0", fake_excel::number(0), false},
        {"text", fake_excel::text(u"name", word), false},
        {"missing", fake_excel::missing(), false},
    };
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
        attach_under_locale(locale);
        const std::u16string name = std::string(locale) == "C.UTF-8" ? u"Vestrand_v" KALVORA_VERSION : u"Kalvora_v" KALVORA_VERSION;
        for (const auto& c : cases) {
            const std::unique_ptr<XLOPER12, decltype(&xlAutoFree12)> result(xlAddInManagerInfo12(&c.action),
                                                                             &xlAutoFree12);
            ASSERT_NE(result, nullptr);
            if (c.named) {
                ASSERT_EQ(result->xltype, 0x4002u) << c.what;
                EXPECT_EQ(std::u16string(result->val.str + 1, result->val.str[0]), name) << c.what;
            } else {
                ASSERT_EQ(result->xltype, 0x4010u) << c.what;
                EXPECT_EQ(result->val.err, xlerrValue) << c.what;
            }
        }
    }
}

TEST(Language, FromTheLocaleEnvironment) {
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        int language;
    } cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", 1049},
        {nullptr, nullptr, "ru_RU", 1049},
        {nullptr, nullptr, "ru_UA.UTF-8", 1033},  // only Russian as used in Russia
        {nullptr, nullptr, "en_US.UTF-8", 1033},
        {nullptr, nullptr, nullptr, 1033},
        {"C", nullptr, "ru_RU.UTF-8", 1033},
        {"ru_RU.UTF-8", "C", "C", 1049},
        {"", "ru_RU.UTF-8", "en_US.UTF-8", 1049},  // an empty variable counts as unset
        {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", 1033},
    };
    for (const auto& c : cases) {
        const auto put = [](const char* variable, const char* value) {
            value == nullptr ? unsetenv(variable) : setenv(variable, value, 1);
        };
        put("LC_ALL", c.lc_all);
        put("LC_MESSAGES", c.lc_messages);
        put("LANG", c.lang);
        EXPECT_EQ(platform::thread_language(), c.language)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// The export list: five entry points, then every worksheet function in table order,
// each with the argument bytes its 32-bit stdcall symbol carries.
TEST(ExportList, AgreesWithTheRegistrationTable) {
    std::ifstream file(KALVORA_SOURCE_DIR "/resources/exported_names.txt");
    ASSERT_TRUE(file) << "no export list";
    struct Export {
        std::string group;
        std::string name;
        int bytes;
    };
    std::vector<Export> exports;
    std::set<std::string> names;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        Export e;
        ASSERT_TRUE(fields >> e.group >> e.name >> e.bytes) << line;
        EXPECT_TRUE(names.insert(e.name).second) << "exported twice: " << e.name;
        exports.push_back(e);
    }
    ASSERT_EQ(exports.size(), 5 + registration_table.size());
    const std::set<std::string> entry_points = {"xlAutoOpen", "xlAutoClose", "xlAutoFree12",
                                                "xlAddInManagerInfo12", "SetExcel12EntryPt"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(exports[i].group, "addin");
        EXPECT_TRUE(entry_points.contains(exports[i].name)) << exports[i].name;
    }
    for (std::size_t i = 0; i < registration_table.size(); ++i) {
        const Registration& row = registration_table[i];
        const Export& e = exports[5 + i];
        EXPECT_EQ(e.name, std::string(row.name.begin(), row.name.end()));
        int bytes = 0;
        for (const char16_t letter : row.type_text.substr(1)) {
            bytes += letter == u'B' ? 8 : letter == u'#' ? 0 : 4;  // a double, or a pointer
        }
        EXPECT_EQ(e.bytes, bytes) << e.name;
        EXPECT_TRUE(e.group == "water" || e.group == "gas" || e.group == "medium") << e.name;
    }
}

}  // namespace
