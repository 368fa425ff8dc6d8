// The gas worksheet functions as Excel calls them: the add-in loaded by the host,
// formulas over cells of a sheet, every record Excel fills in or receives counted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/evaluate.h"
#include "host/os.h"

namespace {

// Loads the add-in anew for each test and unloads it afterwards, so each test has its own host,
// sheet and counters. Formulas are evaluated through the host, and the number and text helpers
// also check the kind of the result.
class GasFunctions : public ::testing::Test {
  protected:
    // 1033 is the locale id of US English, which the error texts below rely on.
    void SetUp() override { load(1033); }

    // The language is set before the add-in is loaded, and auto_open runs last. A failed ASSERT
    // leaves only this function; when SetUp made the call, the test body is then skipped as well.
    void load(int lcid) {
        ASSERT_TRUE(set_addin_language(lcid));
        std::string error;
        ASSERT_TRUE(load_addin(host, KALVORA_ADDIN, error)) << error;
        auto_open(host);
    }

    // Every record that went back and forth was released exactly once.
    void TearDown() override {
        // Unloading comes before the comparison, so that records released while the add-in closes
        // are counted too.
        unload_addin(host);
        EXPECT_TRUE(records_balanced(host.stats))
            << "filled " << host.stats.host_records_filled << ", freed " << host.stats.host_records_freed
            << ", live blocks " << host.stats.host_blocks_live << ", results " << host.stats.dll_records_returned
            << ", handed back " << host.stats.dll_records_freed;
    }

    Value eval(const std::string& formula) { return evaluate_formula(host, sheet, formula).value; }

    // A result of another kind marks the test failed with the formula and the value, but the
    // function still returns, so a loop over formulas goes on to the next one.
    double number(const std::string& formula) {
        const Evaluation e = evaluate_formula(host, sheet, formula);
        EXPECT_EQ(e.value.kind, ValueKind::number) << formula << ": " << format_value(e.value) << " " << e.message;
        return e.value.number;
    }

    std::u16string text(const std::string& formula) {
        const Value v = eval(formula);
        EXPECT_EQ(v.kind, ValueKind::text) << formula << ": " << format_value(v);
        return v.text;
    }

    // Two-column rows of name and percentage from A1 down.
    void composition(const std::vector<std::pair<std::string, std::string>>& rows) {
        // Only the listed rows are written; other cells of the sheet keep their content.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            set_cell(sheet, {int(r) + 1, 1}, rows[r].first);
            set_cell(sheet, {int(r) + 1, 2}, rows[r].second);
        }
    }

    Host host;
    Sheet sheet;
};

const std::u16string composition_error = u"#Invalid gas mixture composition!";
const std::u16string component_error = u"#Invalid gas component name!";
const std::u16string sum_error = u"#Sum of the components is not equal 100%!";
const std::u16string gas_name_error = u"#Invalid gas name!";

// Every gas function but the two that write cells, with arguments for a composition G.
std::vector<std::string> every_function_of(const std::string& gas) {
    // Gives 64 formulas, 32 for each twin, such as =h_ptX(1;20;A1:B2). Each list leaves out the
    // quantity that is already an argument: t for _pt, h for _ph and s for _ps.
    std::vector<std::string> formulas;
    for (const char* twin : {"X", "Y"}) {
        for (const char* f : {"M_", "R_"}) formulas.push_back(std::string("=") + f + twin + "(" + gas + ")");
        for (const char* q : {"h", "rho", "v", "cp", "cv", "eta", "nu", "lam", "pr", "s"})
            formulas.push_back(std::string("=") + q + "_pt" + twin + "(1;20;" + gas + ")");
        for (const char* q : {"t", "rho", "v", "cp", "cv", "eta", "nu", "lam", "pr", "s"})
            formulas.push_back(std::string("=") + q + "_ph" + twin + "(1;20;" + gas + ")");
        for (const char* q : {"t", "h", "rho", "v", "cp", "cv", "eta", "nu", "lam", "pr"})
            formulas.push_back(std::string("=") + q + "_ps" + twin + "(1;7;" + gas + ")");
    }
    return formulas;
}

}  // namespace

TEST_F(GasFunctions, ReferenceValues) {
    composition({{"N2", "79"}, {"O2", "21"}});
    struct Case {
        const char* formula;
        double expected, tolerance;
    };
    // Most tolerances are half a unit of the last digit given, such as 5e-4 for 100.657. The cv
    // case allows more because its reference is the difference of two values. An empty third
    // argument, as in (1;100;;0.1), keeps dry air while the ash content is still passed fourth.
    const Case cases[] = {
        {"=h_ptX(1;100)", 100.657, 5e-4},
        {"=h_ptX(50;100)", 100.657, 5e-4},
        {"=h_ptY(1;100;\"DryAir\")", 100.657, 5e-4},
        {"=rho_ptY(1;0;\"DryAir\")", 1.27529, 5e-6},
        {"=v_ptY(1;0;\"DryAir\")", 1 / 1.27529, 5e-6},
        {"=cp_ptX(1;20)", 1.00462, 5e-6},
        {"=cv_ptX(1;20)", 1.00462 - 0.2870723, 1e-5},
        {"=s_ptX(1;20)", 6.85149, 5e-6},
        {"=eta_ptX(1;20)", 1.80312e-5, 5e-11},
        {"=lam_ptX(1;20)", 0.0245887, 5e-8},
        {"=nu_ptX(1;20)", 1.51742e-5, 5e-11},
        {"=pr_ptX(1;20)", 0.736705, 5e-7},
        {"=eta_ptX(1;1000)", 4.97319e-5, 5e-11},
        {"=lam_ptX(1;1000)", 0.0767721, 5e-8},
        {"=t_phX(1;100.657)", 100.0, 2e-4},
        {"=t_psX(1;6.85149)", 20.0, 5e-4},
        {"=h_ptX(1;100;;0.1)", 108.737, 5e-4},
        {"=t_phX(1;100;;0.1)", 92.013, 5e-4},
        {"=M_X(A1:B2)", 28.765774, 5e-7},
        {"=M_Y(A1:B2)", 28.850334, 5e-7},
        {"=M_X()", 28.962989, 5e-7},
        {"=R_X()", 0.2870723, 5e-8},
        {"=cp_ptY(1;0;\"n2\")", 1.039342, 5e-7},
        {"=eta_ptY(1;0;\"N2\")", 1.64651e-5, 5e-11},
        {"=lam_ptY(1;0;\"N2\")", 0.0232215, 5e-8},
    };
    for (const Case& c : cases) EXPECT_NEAR(number(c.formula), c.expected, c.tolerance) << c.formula;
}

TEST_F(GasFunctions, StatesByEnthalpyAndEntropyAreStatesByTemperature) {
    composition({{"CH4", "85"}, {"C2H6", "8"}, {"N2", "4"}, {"CO2", "3"}});
    // Left open on purpose: each use closes the bracket itself, with or without the ash content.
    const std::string at300 = "(5;300;A1:B4";
    for (const std::string twin : {"X", "Y"}) {
        // Nested formulas without an equals sign. For rho and X the whole becomes
        // =rho_phX(5;h_ptX(5;300;A1:B4;0.05);A1:B4;0.05), which must equal the density at 300 C.
        const std::string h = "h_pt" + twin + at300 + ";0.05)";
        const std::string s = "s_pt" + twin + at300 + ")";
        for (const std::string q : {"t", "rho", "v", "cp", "cv", "eta", "nu", "lam", "pr", "s", "h"}) {
            // These four take an ash content in the _pt and _ps forms. The _ph forms get it for
            // every quantity, because the temperature can only be recovered from an enthalpy with
            // ash if the same ash content is known.
            const bool takes_ash = q == "h" || q == "cp" || q == "cv" || q == "pr";
            const std::string by_t =
                q == "t" ? "=300" : "=" + q + "_pt" + twin + at300 + (takes_ash ? ";0.05)" : ")");
            const double expected = number(by_t);
            if (q != "h") {
                const std::string by_h = "=" + q + "_ph" + twin + "(5;" + h + ";A1:B4;0.05)";
                // The ratio makes one tolerance serve quantities of very different size; it has to
                // cover the error of the temperature search.
                EXPECT_NEAR(number(by_h) / expected, 1.0, 2e-6) << by_h;
            }
            if (q != "s") {
                const std::string by_s =
                    "=" + q + "_ps" + twin + "(5;" + s + ";A1:B4" + (takes_ash ? ";0.05)" : ")");
                EXPECT_NEAR(number(by_s) / expected, 1.0, 2e-6) << by_s;
            }
        }
    }
}

TEST_F(GasFunctions, OutOfReachStatesAreNan) {
    // A state that cannot be reached gives a NaN that still arrives as a number, not as an error
    // text; the number helper checks that kind as well.
    for (const char* formula : {"=t_phX(1;-1000)", "=rho_phX(1;-1000)", "=t_phY(1;8000)", "=t_psX(1;100)",
                                "=eta_psY(1;0;\"H2\")", "=pr_phX(1;1E+300)"})
        EXPECT_TRUE(std::isnan(number(formula))) << formula;
}

TEST_F(GasFunctions, AshContentArgument) {
    EXPECT_EQ(number("=cp_ptX(1;20)"), number("=cp_ptX(1;20;;0)"));
    // A text that is not a number counts as no ash, exactly like an omitted argument or 0.
    EXPECT_EQ(number("=cp_ptX(1;20)"), number("=cp_ptX(1;20;;\"none\")"));
    set_cell(sheet, {1, 3}, "0.2");
    EXPECT_EQ(number("=h_ptX(1;100;;C1)"), number("=h_ptX(1;100;;0.2)"));
    // cp with ash is the slope of h with ash
    const double slope = (number("=h_ptX(1;150.01;;0.2)") - number("=h_ptX(1;149.99;;0.2)")) / 0.02;
    EXPECT_NEAR(number("=cp_ptX(1;150;;0.2)"), slope, 1e-6);
}

TEST_F(GasFunctions, OneComponentAndRepeatedComponents) {
    // Row 1 is a lone component below 100%, row 2 stays blank, and rows 3 and 4 split the same gas
    // in two, once in lower case.
    composition({{"N2", "98"}, {"", ""}, {"N2", "50"}, {"n2", "50"}});
    const double pure = number("=h_ptX(1;100;\"N2\")");
    // By mass the 0.98 is kept and scales the enthalpy; by volume, on the next line, the
    // conversion normalises it to 1 and gives the pure value.
    EXPECT_NEAR(number("=h_ptX(1;100;A1:B1)"), 0.98 * pure, 1e-12);
    EXPECT_NEAR(number("=h_ptY(1;100;A1:B1)"), pure, 1e-12);
    for (const char* q : {"eta", "lam", "s"}) {
        const std::string p = std::string("=") + q + "_ptX(1;300;";
        EXPECT_NEAR(number(p + "A3:B4)") / number(p + "\"N2\")"), 1.0, 1e-14) << q;
        // Unlike the enthalpy, these three quantities do not scale with the 0.98.
        EXPECT_NEAR(number(p + "A1:B1)") / number(p + "\"N2\")"), 1.0, 1e-14) << q;
    }
}

TEST_F(GasFunctions, EveryFunctionReportsABadComposition) {
    // 83 + 21 = 104 misses 100 by more than the tolerance, with both names valid.
    composition({{"N2", "83"}, {"O2", "21"}});
    for (const std::string& formula : every_function_of("A1:B2")) EXPECT_EQ(text(formula), sum_error) << formula;
    for (const std::string& formula : every_function_of("\"Steam\"")) EXPECT_EQ(text(formula), gas_name_error) << formula;
}

TEST_F(GasFunctions, CompositionArguments) {
    composition({{"N2", "79"}, {"O2", "21"}});
    // The typed values go through set_value to put a real error and a real TRUE in the cells. Over
    // A1:B4 they count 0 and 1, so the sum is 101 and passes.
    set_value(sheet, {3, 1}, text_value(u"Ar"));
    set_value(sheet, {3, 2}, error_value(xlerrNA));
    set_value(sheet, {4, 1}, text_value(u"Ar"));
    set_value(sheet, {4, 2}, boolean_value(true));
    set_cell(sheet, {1, 4}, "Air");
    set_cell(sheet, {1, 5}, "=\"Ai\"&\"r\"");
    set_value(sheet, {2, 4}, text_value(u"CO2 "));
    set_cell(sheet, {2, 5}, "100");
    // 30 rows of 3.25 add up to 97.5 and 31 rows to 100.75, both within the tolerance, so the row
    // limit alone separates G1:H30 from G1:H31.
    for (int r = 1; r <= 31; ++r) set_cell(sheet, {r, 7}, "N2"), set_cell(sheet, {r, 8}, "3.25");

    struct Case {
        const char* formula;
        std::u16string error;  // empty: a number
    };
    // Text reaches the function as a name only as a literal or a computed expression; "Ai"&"r"
    // works as an argument but not as a formula in E1. Two whole columns are 2097152 cells and are
    // still read, while three make 3145728 and are refused.
    const Case cases[] = {
        {"=h_ptX(1;100;\"Air\")", u""},
        {"=h_ptX(1;100;\"Ai\"&\"r\")", u""},
        {"=h_ptX(1;100;E1)", component_error},  // a reference is a range, even to one text
        {"=h_ptX(1;100;D1)", component_error},
        {"=h_ptX(1;100;\" Air\")", gas_name_error},
        {"=h_ptX(1;100;D2:E2)", component_error},  // "CO2 " with a trailing blank
        {"=h_ptX(1;100;A1:B2)", u""},
        {"=h_ptX(1;100;A1:B3)", u""},  // an error value counts 0: the row vanishes
        {"=h_ptX(1;100;A1:B4)", u""},  // TRUE counts 1
        {"=h_ptX(1;100;5)", component_error},
        {"=h_ptX(1;100;TRUE)", component_error},
        {"=h_ptX(1;100;1/0)", composition_error},
        {"=h_ptX(1;100;G1:H30)", u""},  // 30 rows of N2
        {"=h_ptY(1;100;G1:H31)", composition_error},  // 31 rows
        {"=h_ptX(1;100;A1:B100000)", u""},
        {"=h_ptX(1;100;A1:B1048576)", u""},  // two whole columns
        {"=h_ptX(1;100;A1:C1048576)", composition_error},  // more cells than the host makes an array of
    };
    for (const Case& c : cases) {
        const Value v = eval(c.formula);
        if (c.error.empty())
            EXPECT_EQ(v.kind, ValueKind::number) << c.formula << ": " << format_value(v);
        else
            EXPECT_EQ(v.text, c.error) << c.formula << ": " << format_value(v);
    }
    // The mass fractions 0.79, 0.21 and 0.01 are not normalised, so the TRUE row simply adds one
    // hundredth of the enthalpy of pure argon.
    EXPECT_NEAR(number("=h_ptX(1;100;A1:B4)"), number("=h_ptX(1;100;A1:B2)") + 0.01 * number("=h_ptX(1;100;\"Ar\")"),
                1e-12);
}

TEST_F(GasFunctions, ErrorTextsInRussian) {
    // SetUp has already loaded the add-in in English, so it is unloaded before the language
    // changes. The counters belong to the host, so TearDown checks both loads together.
    unload_addin(host);
    load(1049);
    // Over A1:B3 both the unknown Xe and the sum of 105 are wrong, and the name is reported; A1:B2
    // leaves Xe out and reaches the sum error with 104.
    composition({{"N2", "83"}, {"O2", "21"}, {"Xe", "1"}});
    EXPECT_EQ(text("=h_ptX(1;100;\"Steam\")"), u"#Неверное название газа!");
    EXPECT_EQ(text("=h_ptX(1;100;A1:B3)"), u"#Неверное название компонента газа!");
    EXPECT_EQ(text("=h_ptX(1;100;A1:B2)"), u"#Сумма компонентов не равна 100%!");
    EXPECT_EQ(text("=h_ptX(1;100;1/0)"), u"#Неверный состав газовой смеси!");
    // The language changes the messages only; the calculated values stay the same.
    EXPECT_NEAR(number("=h_ptX(1;100)"), 100.657, 5e-4);
}
