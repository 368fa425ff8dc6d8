// The real add-in through the host, as Excel sees it: its registrations in table order
// with their wizard texts in the language of the locale (this program runs once under
// LC_ALL=C and once under LC_ALL=ru_RU.UTF-8), the add-in manager's name, the
// unregistrations of xlAutoClose and the record counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "addin/registration_table.h"
#include "xloper/xloper12.h"
#include "host/evaluate.h"
#include "host/host.h"
#include "host/text.h"

namespace {


// Decides which language the tests expect. Just the start of LC_ALL counts, so "ru_RU.UTF-8" and
// plain "ru_RU" both select Russian, while "C", "ru" or an unset variable select English.
bool russian() {
    const char* locale = std::getenv("LC_ALL");
    // The null test has to come first: getenv returns null for an unset variable, and a
    // string_view must not be built from a null pointer.
    return locale != nullptr && std::string_view(locale).starts_with("ru_RU");
}

// One expected text in both languages. The pointers refer to string literals, so a Texts can be
// copied freely and owns nothing.
struct Texts {
    const char16_t* english;
    const char16_t* russian;
};

// Asks russian() on each call, so the tables below can hold both languages and the choice is made
// where a text is compared.
const char16_t* in_language(const Texts& t) { return russian() ? t.russian : t.english; }

// Argument names and argument helps by catalogue id.
const std::map<int, Texts> catalogue = {
    {3000, {u"pressure;enthalpy", u"давление;энтальпия"}},
    {3001, {u"pressure;temperature", u"давление;температура"}},
    {3002, {u"pressure;entropy", u"давление;энтропия"}},
    {3003, {u"pressure;vapourQuality", u"давление;степеньСухости"}},
    {3004, {u"pressure", u"давление"}},
    {3005, {u"temperature", u"температура"}},
    {3006, {u"fileName;topLeftCell", u"имяФайла;верхняяЛеваяЯчейка"}},
    {3007, {u"fileName;range", u"имяФайла;диапазон"}},
    {3008, {u"volumeComposition;topLeftCell", u"объёмныйСостав;верхняяЛеваяЯчейка"}},
    {3009, {u"massComposition;topLeftCell", u"массовыйСостав;верхняяЛеваяЯчейка"}},
    {3010, {u"volumeComposition", u"объёмныйСостав"}},
    {3011, {u"massComposition", u"массовыйСостав"}},
    {3012, {u"pressure;temperature;massComposition;ashContent", u"давление;температура;массовыйСостав;содержаниеЗолы"}},
    {3013, {u"pressure;temperature;volumeComposition;ashContent", u"давление;температура;объёмныйСостав;содержаниеЗолы"}},
    {3014, {u"pressure;temperature;massComposition", u"давление;температура;массовыйСостав"}},
    {3015, {u"pressure;temperature;volumeComposition", u"давление;температура;объёмныйСостав"}},
    {3016, {u"pressure;enthalpy;massComposition;ashContent", u"давление;энтальпия;массовыйСостав;содержаниеЗолы"}},
    {3017, {u"pressure;enthalpy;volumeComposition;ashContent", u"давление;энтальпия;объёмныйСостав;содержаниеЗолы"}},
    {3020, {u"pressure;entropy;massComposition", u"давление;энтропия;массовыйСостав"}},
    {3021, {u"pressure;entropy;volumeComposition", u"давление;энтропия;объёмныйСостав"}},
    {3022, {u"pressure;entropy;massComposition;ashContent", u"давление;энтропия;массовыйСостав;содержаниеЗолы"}},
    {3023, {u"pressure;entropy;volumeComposition;ashContent", u"давление;энтропия;объёмныйСостав;содержаниеЗолы"}},
    {4000, {u"file name", u"имя файла"}},
    {4001, {u"top left cell", u"верхняя левая ячейка"}},
    {4002, {u"range", u"диапазон"}},
    {5000, {u"[bar]", u"[бар]"}},
    {5001, {u"[°C]", u"[°C]"}},
    {5002, {u"[kJ/kg]", u"[кДж/кг]"}},
    {5003, {u"[kJ/kg.C]", u"[кДж/кг.C]"}},
    {5004, {u"[-]", u"[-]"}},
    {5005, {u"[kg/kg]", u"[кг/кг]"}},
};

// Function help texts of a few functions, one of each kind of wording.
const std::map<std::u16string_view, Texts> help_texts = {
    {u"cp_pt", {u"Water specific heat capacity at constant pressure as a function of pressure and temperature",
                u"Удельная теплоёмкость воды при постоянном давлении как функция от давления и температуры"}},
    {u"x_ph", {u"Water vapour quality as a function of pressure and enthalpy",
               u"Степень сухости воды как функция от давления и энтальпии"}},
    {u"h2_t", {u"Saturated water vapour enthalpy as a function of temperature",
               u"Энтальпия водяного пара на линии насыщения как функция от температуры"}},
    {u"tsat_p", {u"Water saturation temperature as a function of pressure",
                 u"Температура насыщения воды как функция от давления"}},
    {u"M_Y", {u"Molar mass of gas mixture as a function of volume composition",
              u"Молярная масса как функция от объёмного состава газа"}},
    {u"h_ptX", {u"Enthalpy of gas mixture as a function of pressure, temperature, mass composition and ash content",
                u"Энтальпия газа как функция от давления, температуры, массового состава и содержания золы"}},
    {u"rho_psY", {u"Density of gas mixture as a function of pressure, entropy and volume composition",
                  u"Плотность газа как функция от давления, энтропии и объёмного состава"}},
    {u"loadCmp", {u"Load .cmp file", u"Загрузить .cmp файл"}},
};

// One code unit between 0x0400 and 0x04FF is enough, so a mixed text such as "Загрузить .cmp файл"
// counts as Russian although it contains Latin letters. An empty text gives false.
bool has_cyrillic(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; });
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own Host,
// freshly loaded and opened, and may close or unload the add-in without disturbing the others.
class RealAddin : public ::testing::Test {
protected:
    // Loads and opens the add-in, then works out which table rows to expect. A failed load is
    // fatal here: GoogleTest then skips the test body, which would otherwise run against a host
    // without an add-in.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_addin(host, KALVORA_ADDIN, error)) << error;
        auto_open(host);
        for (const Registration& row : registration_table) {
            // The expectation comes from the library's own procedures and not from what the host
            // registered, so a function that is present but was not registered shows up as a
            // difference in the counts.
            if (find_procedure(host.library, to_utf8(row.name)) != nullptr) {
                // The address is that of the table's row because the loop variable is a reference.
                // With a copy, the stored pointers would dangle after each pass. Walking the table
                // also leaves `exported` in table order.
                exported.push_back(&row);
            }
        }
    }

    Host host;
    std::vector<const Registration*> exported;  // the table's rows that this build holds
};

TEST_F(RealAddin, RegistersItsFunctionsInTableOrderWithTheirWizardTexts) {
    // Puts the number of functions into the test report, where a build with fewer functions than
    // another can be recognised.
    RecordProperty("functions_exported", static_cast<int>(exported.size()));
    // Must be an ASSERT: the loop below uses one index for both lists and would run past the end
    // of the registrations if there were fewer of them.
    ASSERT_EQ(host.registrations.size(), exported.size());
    const Value category = text_value(russian() ? u"Kalvora" : u"Vestrand");
    std::set<double> ids;
    for (std::size_t i = 0; i < exported.size(); ++i) {
        const Registration& row = *exported[i];
        const auto& arguments = host.registrations[i].arguments;
        // The number of arguments is derived from the type text, so the count of helps is checked
        // against the signature that is registered with it.
        const std::size_t arity = type_text_arity(row.type_text);
        SCOPED_TRACE(to_utf8(row.name));
        // Ten fixed arguments take indexes 0 to 9, the argument helps start at 10, and an empty
        // text closes the list. A function of two arguments therefore has 13: helps at 10 and 11,
        // the empty text at 12. The check is fatal because the lines below index up to that size.
        ASSERT_EQ(arguments.size(), 11 + arity) << "one help per argument and a closing empty text";
        EXPECT_EQ(arguments[0], text_value(host.addin_path));
        EXPECT_EQ(arguments[1], text_value(std::u16string(row.name)));
        EXPECT_EQ(arguments[2], text_value(std::u16string(row.type_text)));
        // The row's name appears twice, at index 1 as the procedure in the library and here as the
        // name used in formulas.
        EXPECT_EQ(arguments[3], text_value(std::u16string(row.name)));
        // The row stores a catalogue id, not a text. An id that the catalogue above does not list
        // makes at() throw, which fails the test, so a new id in the table needs an entry there.
        EXPECT_EQ(arguments[4], text_value(in_language(catalogue.at(row.arg_names_id))));
        EXPECT_EQ(arguments[5], number_value(1));
        EXPECT_EQ(arguments[6], category);
        EXPECT_EQ(arguments[7], text_value(u""));
        EXPECT_EQ(arguments[8], text_value(u""));
        ASSERT_EQ(arguments[9].kind, ValueKind::text);
        EXPECT_FALSE(arguments[9].text.empty());
        // Checks the language of each function's help, including those without an entry in
        // help_texts: Cyrillic must be present under the Russian locale and absent under the
        // other.
        EXPECT_EQ(has_cyrillic(arguments[9].text), russian());
        // The exact wording is compared for the listed functions alone; the rest have passed the
        // checks for non-empty text and language just above.
        if (const auto known = help_texts.find(row.name); known != help_texts.end()) {
            EXPECT_EQ(arguments[9], text_value(in_language(known->second)));
        }
        for (std::size_t a = 0; a < arity; ++a) {
            // The helps start at index 10, so help `a` of the row belongs at 10 + a. For the
            // second argument, a is 1 and the index is 11.
            EXPECT_EQ(arguments[10 + a], text_value(in_language(catalogue.at(row.arg_help[a])))) << "argument " << a;
        }
        EXPECT_EQ(arguments.back(), text_value(u""));
        EXPECT_TRUE(host.registrations[i].active);
        // insert() reports false in `second` when the id is already in the set, which reveals two
        // functions sharing one id.
        EXPECT_TRUE(ids.insert(host.registrations[i].id).second) << "register id given twice";
    }
}

TEST_F(RealAddin, NamesItselfInTheAddinManagerForActionOneOnly) {
    XLOPER12 integer_one{};
    // Built by hand to send the action as an integer record, next to the same action as a
    // floating-point number and as text.
    integer_one.xltype = xltypeInt;
    integer_one.val.w = 1;
    // KALVORA_VERSION has to be a string literal: the compiler joins it to the literal before it,
    // and it takes over the u prefix.
    const Value name = text_value(russian() ? u"Kalvora_v" KALVORA_VERSION : u"Vestrand_v" KALVORA_VERSION);
    EXPECT_EQ(addin_manager_info(host, number_value(1)), name);
    EXPECT_EQ(addin_manager_info(host, integer_one), name);
    EXPECT_EQ(addin_manager_info(host, text_value(u"1")), name) << "a text that converts to 1";
    EXPECT_EQ(addin_manager_info(host, number_value(2)), error_value(xlerrValue));
    EXPECT_EQ(addin_manager_info(host, text_value(u"Vestrand")), error_value(xlerrValue));
    EXPECT_EQ(addin_manager_info(host, Value{}), error_value(xlerrValue));
}

TEST_F(RealAddin, CloseUnregistersExactlyTheStoredIdsInTableOrder) {
    std::map<std::u16string, double> id_of;
    for (const auto& r : host.registrations) {
        // Argument 1 is the row's name, as the registration test verifies, so the map leads from a
        // name to the id the host gave it.
        id_of[registration_text(r, 1)] = r.id;
    }
    std::vector<double> expected;  // rows never registered are not unregistered
    for (const Registration& row : registration_table) {
        // Looking ids up while walking the table puts `expected` in table order, whatever order
        // the map keeps.
        const auto found = id_of.find(std::u16string(row.name));
        if (found != id_of.end()) {
            expected.push_back(found->second);
        }
    }
    auto_close(host);
    // Comparing whole vectors checks the order and the absence of extra ids as well as the ids
    // themselves.
    EXPECT_EQ(host.unregistered, expected);
    for (const auto& r : host.registrations) {
        EXPECT_FALSE(r.active);
    }
    // Nothing is left to unregister a second time.
    auto_close(host);
    EXPECT_EQ(host.unregistered, expected);
}

TEST_F(RealAddin, EveryRecordIsFreedExactlyOnce) {
    Sheet sheet;
    // A small gas composition for the formulas below, which refer to it as A1:B2: component names
    // beside their shares, 79 and 21, adding up to 100.
    set_cell(sheet, {1, 1}, "N2");
    set_cell(sheet, {1, 2}, "79");
    set_cell(sheet, {2, 1}, "O2");
    set_cell(sheet, {2, 2}, "21");
    // Covers both kinds of answer, the name for action 1 and the error value for 2 and for "x",
    // since each of them is a record to be freed.
    for (const Value& action : {number_value(1), number_value(2), text_value(u"x")}) {
        addin_manager_info(host, action);
    }
    // Whatever the build holds of these: numbers, failures, error texts, writes.
    for (const char* formula : {"=h_pt(10;100)", "=h_pt(1200;100)", "=t_ph(10;h_pt(10;100))", "=M_Y(A1:B2)",
                                "=h_ptY(1;100;A1:B2;0.1)", "=h_ptX(1;100)", "=rho_ptY(1;0;\"NoSuchGas\")",
                                "=M_X(A1:A2)", "=X_Y(A1:B2;)", "=loadCmp(\"no such file.cmp\";)"}) {
        // The formula's own cell lies outside the composition block, so no formula refers to
        // itself.
        const Evaluation e = evaluate_formula(host, sheet, formula, CellAddress{5, 2});
        // An error value passes as well. This test is about the records behind the results, not
        // about the numbers.
        EXPECT_NE(e.value.kind, ValueKind::empty) << formula;
    }
    // The counters are compared after the unload, so whatever was released up to that point is
    // included.
    unload_addin(host);
    // Equal totals could still hide one leak cancelled by one surplus free, which is why live
    // blocks and foreign frees must be zero too.
    EXPECT_EQ(host.stats.dll_records_returned, host.stats.dll_records_freed);
    EXPECT_EQ(host.stats.host_records_filled, host.stats.host_records_freed);
    EXPECT_EQ(host.stats.host_blocks_live, 0);
    EXPECT_EQ(host.stats.foreign_frees, 0);
    EXPECT_EQ(host.stats.unknown_calls, 0);
}

}  // namespace
