// The message catalogue in both languages, and failures turned into cell results.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "addin/entry_points.h"
#include "addin/errors.h"
#include "addin/registration_table.h"
#include "addin/xl_values.h"
#include "host/text.h"
#include "resources/catalogue.h"
#include "tests/addin/language.h"

namespace {

// Tests the message texts by id, the help text of worksheet functions, and the way a failure
// inside a worksheet function ends up as text in the cell. The language is state shared by the
// whole process: attach_under_locale sets it, and load_message, check and worksheet_guard then
// answer in it, so a test that uses them attaches first and does not rely on test order. Results
// of worksheet_guard go through text_of, which expects a string record flagged for release by the
// add-in, copies its characters and hands the record to xlAutoFree12.
std::u16string text_of(XLOPER12* result) {
    const std::unique_ptr<XLOPER12, decltype(&xlAutoFree12)> owned(result, &xlAutoFree12);
    EXPECT_EQ(result->xltype, 0x4002u);
    return std::u16string(result->val.str + 1, static_cast<std::uint16_t>(result->val.str[0]));
}

// Finds the function's row and loads its help in the language attached last, so the same name
// gives different text after another attach_under_locale. An unknown name fails the test but
// returns an empty text, which lets the caller carry on with its remaining cases.
std::u16string help_text(std::u16string_view function) {
    for (const Registration& row : registration_table) {
        if (row.name == function) {
            return load_message(row.help_id);
        }
    }
    ADD_FAILURE() << "no such function";
    return {};
}

TEST(Catalogue, EveryIdInBothLanguages) {
    // Both ends are inclusive, so the ranges cover 18 + 155 + 24 + 3 + 7 = 207 ids, each looked up
    // in both languages. A message added outside them is not checked until its range is extended
    // here.
    const std::pair<int, int> ranges[] = {{1000, 1017}, {2000, 2154}, {3000, 3023}, {4000, 4002}, {5000, 5006}};
    for (const int language : {1033, 1049}) {
        for (const auto& [first, last] : ranges) {
            for (int id = first; id <= last; ++id) {
                // The language is passed explicitly, so this test needs no attach. The stored text
                // is trimmed before the check because one made up only of white space would
                // otherwise count as present.
                const std::u16string stored = resources::catalogue_text(nullptr, id, language);
                EXPECT_FALSE(trim_white_space(stored).empty()) << id << " in " << language;
            }
        }
        // The ids just outside the first range, 999 and 1018, must give an empty text and not a
        // neighbour's. Adding a message 1018 means changing this line as well as the range.
        EXPECT_TRUE(resources::catalogue_text(nullptr, 1018, language).empty());
        EXPECT_TRUE(resources::catalogue_text(nullptr, 999, language).empty());
    }
}

TEST(Catalogue, LoadedTextsAreTrimmedAndKeepPercentSigns) {
    attach_under_locale("en_GB.UTF-8");
    EXPECT_EQ(load_message(1001), u"Vestrand");
    // The percent sign must come through as a plain character, neither doubled nor taken as the
    // start of a format.
    EXPECT_EQ(load_message(1016), u"#Sum of the components is not equal 100%!");
    EXPECT_EQ(load_message(5001), u"[°C]");
    EXPECT_EQ(load_message(3012), u"pressure;temperature;massComposition;ashContent");
    // An id without a message loads as an empty text; it does not raise an error.
    EXPECT_EQ(load_message(17), u"");
    // A second attach in the same process must replace the language: 1001 and 1016 now give other
    // texts than above.
    attach_under_locale("ru_RU.UTF-8");
    EXPECT_EQ(load_message(1001), u"Kalvora");
    EXPECT_EQ(load_message(1016), u"#Сумма компонентов не равна 100%!");
    EXPECT_EQ(load_message(5003), u"[кДж/кг.C]");
}

TEST(Catalogue, TrimRemovesWhiteSpaceAtBothEnds) {
    // All six ASCII white space characters stand in front of the name, and the underscore and
    // letters must survive.
    EXPECT_EQ(trim_white_space(u" \t\r\n\v\fh_pt \r\n"), u"h_pt");
    EXPECT_EQ(trim_white_space(u"a b"), u"a b");
    EXPECT_EQ(trim_white_space(u" \r\n"), u"");
    // The no-break space U+00A0 does not count as white space here, so a trim based on a wider,
    // Unicode definition would fail this line.
    EXPECT_EQ(trim_white_space(u"\u00a0x"), u"\u00a0x");
}

// One function name with its exact help in both languages. The comparison is literal, so irregular
// rows must stay as they are: the Russian texts of t_phY and t_psY begin with different forms of
// the same word, and those of M_Y and R_X put the word for gas at the end.
struct HelpCase {
    const char16_t* function;
    const char16_t* english;
    const char16_t* russian;
};

// Texts built by the wording rules, with the spellings the add-in has always shown, and
// the texts the rules do not give.
const HelpCase help_cases[] = {
    {u"cp_pt", u"Water specific heat capacity at constant pressure as a function of pressure and temperature",
     u"Удельная теплоёмкость воды при постоянном давлении как функция от давления и температуры"},
    {u"t_ph", u"Water temperature as a function of pressure and enthalpy",
     u"Температура воды как функция от давления и энтальпии"},
    {u"h_px", u"Water enthalpy as a function of pressure and vapour quality",
     u"Энтальпия воды как функция от давления и степени сухости"},
    {u"x_ph", u"Water vapour quality as a function of pressure and enthalpy",
     u"Степень сухости воды как функция от давления и энтальпии"},
    {u"h1_p", u"Saturated water liquid enthalpy as a function of pressure",
     u"Энтальпия воды на линии насыщения как функция от давления"},
    {u"cv2_t", u"Saturated water vapour specific heat capacity at constant volume as a function of temperature",
     u"Удельная теплоёмкость водяного пара при постоянном объёме на линии насыщения как функция от температуры"},
    {u"tsat_p", u"Water saturation temperature as a function of pressure",
     u"Температура насыщения воды как функция от давления"},
    {u"psat_t", u"Water saturation pressure as a function of temperature",
     u"Давление насыщения воды как функция от температуры"},
    {u"sig_t", u"Water surface tension as a function of temperature",
     u"Поверхностное натяжение воды как функция от температуры"},
    {u"rho_psY", u"Density of gas mixture as a function of pressure, entropy and volume composition",
     u"Плотность газа как функция от давления, энтропии и объёмного состава"},
    {u"h_ptX", u"Enthalpy of gas mixture as a function of pressure, temperature, mass composition and ash content",
     u"Энтальпия газа как функция от давления, температуры, массового состава и содержания золы"},
    {u"t_psY", u"Temperature of gas mixture as a function of pressure, entropy and volume composition",
     u"Температура газа как функция от давления, энтропии и объёмного состава"},
    {u"t_phY",
     u"Temperature of gas mixture as a function of pressure, enthalpy, volume composition and ash content",
     u"Температуры газа как функция от давления, энтальпии, объёмного состава и содержания золы"},
    {u"cp_psX",
     u"Specific heat capacity at constant pressure of gas mixture as a function of pressure, entropy, mass "
     u"composition and ash content",
     u"Удельная теплоёмкость газа при постоянном давлении как функция от давления, энтропии, массового "
     u"состава и содержания золы"},
    {u"X_Y", u"Mass composition of gas mixture as a function of volume composition",
     u"Массовый состав газа как функция от объёмного состава"},
    {u"M_Y", u"Molar mass of gas mixture as a function of volume composition",
     u"Молярная масса как функция от объёмного состава газа"},
    {u"R_X", u"Gas constant of gas mixture as a function of mass composition",
     u"Газовая постоянная как функция от массового состава газа"},
    {u"saveCmp", u"Save .cmp file", u"Сохранить .cmp файл"},
};

TEST(Catalogue, FunctionHelpTexts) {
    // C.UTF-8 names no language, and English is what it must give. All rows are compared in
    // English first and then again after the switch, since an attach is needed only once per
    // language.
    attach_under_locale("C.UTF-8");
    for (const HelpCase& c : help_cases) {
        EXPECT_EQ(help_text(c.function), c.english) << to_utf8(c.function);
    }
    attach_under_locale("ru_RU.UTF-8");
    for (const HelpCase& c : help_cases) {
        EXPECT_EQ(help_text(c.function), c.russian) << to_utf8(c.function);
    }
}

TEST(Errors, CheckRaisesTheTrimmedCatalogueText) {
    attach_under_locale("C");
    EXPECT_NO_THROW(check(true, 1015));
    try {
        check(false, 1015);
        // Reached only if check returns. FAIL leaves the test function at once, so the handler
        // below sees nothing but what check threw.
        FAIL() << "check(false) did not throw";
    } catch (const XLutil::Exception& e) {
        EXPECT_EQ(e.text, u"#Invalid gas component name!");
    }
    try {
        // The condition alone decides whether check throws. A missing message leaves the
        // exception's text empty but must not suppress the exception.
        check(false, 1);  // no such message
        FAIL() << "check(false) did not throw";
    } catch (const XLutil::Exception& e) {
        EXPECT_EQ(e.text, u"");
    }
}

TEST(Errors, GuardTurnsEveryFailureIntoText) {
    for (const char* locale : {"C", "ru_RU.UTF-8"}) {
        attach_under_locale(locale);
        const bool russian = std::string(locale) == "ru_RU.UTF-8";
        EXPECT_EQ(text_of(worksheet_guard([] { return make_text_result(u"X_Y"); })), u"X_Y");
        // The return type is spelled out because the guard needs an XLOPER12* and the body would
        // otherwise deduce the type of nullptr. The lambdas below that only throw would deduce
        // void.
        EXPECT_EQ(text_of(worksheet_guard([]() -> XLOPER12* {
                      check(false, 1016);
                      return nullptr;
                  })),
                  russian ? u"#Сумма компонентов не равна 100%!" : u"#Sum of the components is not equal 100%!");
        // Failures that carry no catalogue text share this one message, so the "vector" of the
        // out_of_range below must not appear in the cell.
        const std::u16string unspecified = russian ? u"#Неизвестная ошибка!" : u"#Unspecified error!";
        EXPECT_EQ(text_of(worksheet_guard([]() -> XLOPER12* { throw std::bad_alloc(); })), unspecified);
        EXPECT_EQ(text_of(worksheet_guard([]() -> XLOPER12* { throw std::out_of_range("vector"); })),
                  unspecified);
        // An int is not derived from std::exception, so a guard that caught only that base class
        // would let this one escape.
        EXPECT_EQ(text_of(worksheet_guard([]() -> XLOPER12* { throw 42; })), unspecified);
    }
}

}  // namespace
