// Registration with Excel, unregistration, the add-in manager's name, and the export
// list against the registration table.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "host/text.h"
#include "tests/host/in_process.h"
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

const std::vector<std::u16string> exported_here = {u"h_pt", u"tsat_p", u"X_Y", u"M_X",
                                                   u"h_ptX", u"rho_psY", u"loadCmp"};

class Registering : public InProcessExcel {
protected:
    void SetUp() override {
        InProcessExcel::SetUp();
        attach_under_locale("en_US.UTF-8");
    }

    std::vector<std::u16string> registered_names() const {
        std::vector<std::u16string> names;
        for (const CallbackCall& call : calls_of(xlfRegister)) {
            names.push_back(call.arguments.at(1).text);
        }
        return names;
    }
};

// A registration as Excel receives it: texts, except the macro type, a number.
void expect_registration(const CallbackCall& call, const std::vector<std::u16string>& texts) {
    ASSERT_EQ(call.arguments.size(), texts.size() + 1) << "the first text: " << texts.size();
    for (std::size_t i = 0, t = 0; i < call.arguments.size(); ++i) {
        const Value& a = call.arguments[i];
        if (i == 5) {
            EXPECT_EQ(call.types[i] & ~xlbitDLLFree, xltypeNum);
            EXPECT_EQ(a.number, 1.0);
            continue;
        }
        EXPECT_EQ(call.types[i] & ~xlbitDLLFree, xltypeStr) << "argument " << i;
        EXPECT_EQ(a.text, texts[t++]) << "argument " << i;
    }
}

TEST_F(Registering, RegistersTheFunctionsOfThisModuleInTableOrder) {
    EXPECT_EQ(xlAutoOpen(), 1);
    EXPECT_EQ(registered_names(), exported_here);
    const auto calls = calls_of(xlfRegister);
    ASSERT_EQ(calls.size(), exported_here.size());
    const std::u16string path = test_addin_path;
    expect_registration(calls[1], {path, u"tsat_p", u"BB$", u"tsat_p", u"pressure", u"Vestrand", u"", u"",
                                   u"Water saturation temperature as a function of pressure", u"[bar]", u""});
    expect_registration(calls[4], {path, u"h_ptX", u"QBBUQ$", u"h_ptX",
                                   u"pressure;temperature;massComposition;ashContent", u"Vestrand", u"", u"",
                                   u"Enthalpy of gas mixture as a function of pressure, temperature, mass "
                                   u"composition and ash content",
                                   u"[bar]", u"[°C]", u"range", u"[kg/kg]", u""});
    expect_registration(calls[6], {path, u"loadCmp", u"QQU#", u"loadCmp", u"fileName;topLeftCell", u"Vestrand",
                                   u"", u"", u"Load .cmp file", u"file name", u"top left cell", u""});
    // 10 arguments, one help per argument of the type text, one closing empty text.
    for (const CallbackCall& call : calls) {
        const std::u16string& type_text = call.arguments.at(2).text;
        EXPECT_EQ(call.arguments.size(), 10 + argument_count(type_text) + 1) << to_utf8(type_text);
        EXPECT_EQ(call.arguments.back().text, u"");
    }
}

TEST_F(Registering, RussianTexts) {
    attach_under_locale("ru_RU.UTF-8");
    xlAutoOpen();
    const auto calls = calls_of(xlfRegister);
    ASSERT_EQ(calls.size(), exported_here.size());
    expect_registration(calls[0], {test_addin_path, u"h_pt", u"BBB$", u"h_pt",
                                   u"давление;температура", u"Kalvora", u"", u"",
                                   u"Энтальпия воды как функция от давления и температуры", u"[бар]", u"[°C]",
                                   u""});
}

// xlAutoClose unregisters the registered rows alone, each once, with a number record of
// the add-in's own (not flagged for the add-in to free: it is on the add-in's stack).
TEST_F(Registering, CloseUnregistersTheRegisteredIdsInTableOrderOnce) {
    xlAutoOpen();
    // A second open overwrites the ids; a refused registration does not stop the others
    // and leaves the row's first registration, and its id, in place.
    host.controls.calls.clear();
    ASSERT_NE(find_registration(host, "M_X"), nullptr);
    const double first_id_of_m_x = find_registration(host, "M_X")->id;
    host.next_register_id = 2000;
    host.controls.refused_procedures = {u"M_X"};
    xlAutoOpen();
    EXPECT_EQ(registered_names(), exported_here);
    EXPECT_EQ(xlAutoClose(), 1);

    const auto calls = calls_of(xlfUnregister);
    std::vector<double> expected;
    double next_id = 2000;
    for (const Registration& row : registration_table) {
        const std::u16string name(row.name);
        if (std::find(exported_here.begin(), exported_here.end(), name) != exported_here.end()) {
            expected.push_back(name == u"M_X" ? first_id_of_m_x : next_id++);
        }
    }
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].arguments.size(), 1u);
        EXPECT_EQ(calls[i].types[0], static_cast<std::uint32_t>(xltypeNum)) << "call " << i;
        EXPECT_EQ(calls[i].arguments[0].number, expected[i]) << "call " << i;
    }
    for (const RegisteredFunction& r : host.registrations) {
        EXPECT_FALSE(r.active) << to_utf8(registration_text(r, 1));
    }

    // Closed again (Excel closes an add-in that is removed and then quits): nothing is
    // left to unregister.
    host.controls.calls.clear();
    EXPECT_EQ(xlAutoClose(), 1);
    EXPECT_TRUE(calls_of(xlfUnregister).empty());
}

TEST_F(Registering, AddInManagerNamesTheAddInForActionOneOnly) {
    RecordStorage texts;
    const struct {
        const char* what;
        XLOPER12 action;
        bool named;
    } cases[] = {
        {"1", number_record(1), true},
        {"integer 1", integer_record(1), true},
        {"text 1", value_record(text_value(u"1"), texts), true},
        {"2", number_record(2), false},
        {"0", number_record(0), false},
        {"text", value_record(text_value(u"name"), texts), false},
        {"missing", missing_record(), false},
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

// A family's type text: its letters, then the mark of the family.
TEST(TypeText, LettersThenTheFamilysMark) {
    using registration_detail::Mark;
    const struct {
        Mark mark;
        std::u16string_view expected;
    } cases[] = {{Mark::plain, u"QBBU"}, {Mark::macro_sheet, u"QBBU#"}, {Mark::thread_safe, u"QBBU$"}};
    for (const auto& c : cases) {
        const auto text = registration_detail::type_text(u"Q", u"(B, B, U)", c.mark);
        EXPECT_EQ(std::u16string_view(text.letters.data(), text.size), c.expected);
        EXPECT_EQ(argument_count(c.expected), 3u);
    }
}

// Excel calculates a function registered thread-safe ("$") on any calculation thread;
// one that may call macro-sheet functions ("#": X_Y, Y_X and loadCmp ask for their
// calling cell, saveCmp writes a file) may not carry both marks. Every other function
// keeps no state and is registered thread-safe.
TEST(RegistrationTable, ThreadSafeIsEveryFunctionButTheMacroSheetOnes) {
    const std::set<std::u16string_view> macro_sheet = {u"X_Y", u"Y_X", u"loadCmp", u"saveCmp"};
    std::size_t thread_safe = 0;
    for (const Registration& row : registration_table) {
        const std::string name(row.name.begin(), row.name.end());
        const bool macro = macro_sheet.contains(row.name);
        EXPECT_EQ(row.type_text.ends_with(u'$'), !macro) << name;
        EXPECT_EQ(row.type_text.find(u'#') != std::u16string_view::npos, macro) << name;
        thread_safe += row.type_text.ends_with(u'$') ? 1 : 0;
    }
    EXPECT_EQ(thread_safe, 151u);
}

// The export list the build wrote from the table: five entry points, then every
// worksheet function in table order, each with the argument bytes its 32-bit stdcall
// symbol carries.
TEST(ExportList, AgreesWithTheRegistrationTable) {
    std::ifstream file(KALVORA_EXPORT_LIST);
    ASSERT_TRUE(file) << "no export list";
    struct Export {
        std::string name;
        int bytes;
    };
    std::vector<Export> exports;
    std::set<std::string> names;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        Export e;
        ASSERT_TRUE(fields >> e.name >> e.bytes) << line;
        EXPECT_TRUE(names.insert(e.name).second) << "exported twice: " << e.name;
        exports.push_back(e);
    }
    ASSERT_EQ(exports.size(), 5 + registration_table.size());
    const std::vector<std::pair<std::string, int>> entry_points = {
        {"xlAutoOpen", 0}, {"xlAutoClose", 0}, {"xlAutoFree12", 4}, {"xlAddInManagerInfo12", 4},
        {"SetExcel12EntryPt", 4}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(exports[i].name, entry_points[i].first);
        EXPECT_EQ(exports[i].bytes, entry_points[i].second) << exports[i].name;
    }
    for (std::size_t i = 0; i < registration_table.size(); ++i) {
        const Registration& row = registration_table[i];
        const Export& e = exports[5 + i];
        EXPECT_EQ(e.name, std::string(row.name.begin(), row.name.end()));
        int bytes = 0;
        for (const char16_t letter : row.type_text.substr(1, argument_count(row.type_text))) {
            bytes += letter == u'B' ? 8 : 4;  // a double, or a pointer
        }
        EXPECT_EQ(e.bytes, bytes) << e.name;
    }
}

}  // namespace
