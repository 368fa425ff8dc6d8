/*
 * Checks the gas component table, the ideal-gas functions built on it, the lookup by name and the
 * heat capacity of ash. Expected row i is compared with component i, so both tables must keep the
 * same order; the bare indices in the later tests (0 for N2, 10 for CO2, 25 for H2O) rest on that
 * order too. The polynomials are first checked in dimensionless form, then the property functions
 * are compared with the same polynomials scaled by the gas constant. For ash, the true heat
 * capacity is compared with a numerical derivative of the mean one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gas/components.h"
#include "gas/nasa_polynomial.h"

using namespace gas;

namespace {

// cp/R, H/R [K] and S/R of every component from its 200-1000 K set at 298.15 K and its
// 1000-6000 K set at 1500 K, computed from the NASA Glenn rows: a check of the
// transcription and of the three polynomial forms.
struct PolynomialRow {
    const char* name;
    // Enthalpies include the heat of formation: elements such as N2 stand at 0 at 298.15 K, while
    // CO2 stands at -47328.1 K.
    double cp298, h298, s298, cp1500, h1500, s1500;
};
constexpr PolynomialRow polynomial_rows[] = {
    {"N2", 3.502834, 0.0000, 23.045220, 4.190497, 4618.9849, 29.091351},
    {"O2", 3.533384, 0.0000, 24.673669, 4.396267, 4884.6276, 31.040380},
    {"H2", 3.468196, 0.0000, 15.717224, 3.885328, 4364.3371, 21.509962},
    {"He", 2.500000, 0.0000, 15.172716, 2.500000, 3004.6250, 19.211775},
    {"Ne", 2.500000, 0.0000, 17.599315, 2.500000, 3004.6250, 21.638374},
    {"Ar", 2.500000, 0.0000, 18.623667, 2.500000, 3004.6250, 22.662726},
    {"Cl2", 4.083152, 0.0000, 26.830419, 4.572317, 5343.0406, 33.923348},
    {"NO", 3.591596, 10977.3528, 25.347009, 4.304553, 15756.6655, 31.595926},
    {"N2O", 4.645820, 9814.1682, 26.460936, 7.116571, 17383.8258, 36.108966},
    {"CO", 3.504879, -13294.2525, 23.772877, 4.235169, -8622.2209, 29.878755},
    {"CO2", 4.466335, -47328.1047, 25.712568, 7.020723, -39906.2324, 35.143215},
    {"NH3", 4.285331, -5525.2805, 23.184805, 7.932580, 2087.2478, 32.614029},
    {"HCl", 3.504278, -11102.2778, 22.479178, 4.101710, -6589.4263, 28.412205},
    {"H2S", 4.119894, -2477.5964, 24.753862, 6.235272, 3857.6651, 32.792452},
    {"SO2", 4.791921, -35697.8342, 29.854049, 6.826332, -28216.4620, 39.474201},
    {"CH4", 4.292655, -8972.2666, 22.415160, 10.928580, 671.9420, 33.886640},
    {"C2H2", 5.125206, 49887.2896, 26.582549, 8.549771, 58559.6488, 37.502355},
    {"C2H4", 5.158085, 6314.2627, 26.378275, 13.231776, 18593.9585, 41.119784},
    {"C2H6", 6.314380, -10084.9652, 27.568806, 17.547810, 5814.8107, 46.462006},
    {"C3H6", 7.749517, 2405.4334, 32.072555, 20.348667, 21246.3650, 54.644373},
    {"C3H8", 8.850650, -12590.0384, 32.511220, 24.762443, 10078.8892, 59.507015},
    {"C4H8", 10.290444, -64.9467, 37.026836, 27.531947, 25466.0295, 67.589607},
    {"C6H6", 9.854448, 9968.1160, 32.372208, 29.104403, 37276.6717, 64.963613},
    {"C7H8", 12.421638, 6034.0297, 38.509595, 36.172325, 39800.4908, 78.782556},
    {"C8H10", 15.322611, 3598.5284, 43.373572, 43.453552, 44312.3790, 92.036132},
    {"H2O", 4.039650, -29084.8168, 22.710793, 5.691073, -23286.9422, 30.147154},
    {"C4H10", 11.865642, -15128.9733, 37.269934, 32.047419, 14468.2575, 72.647877},
    {"C5H12", 14.437411, -17651.0702, 42.042165, 39.720363, 18900.5064, 85.657814},
    {"NO2", 4.471345, 4112.4515, 28.885770, 6.781246, 11352.3198, 38.108188},
    {"C6H14", 17.149537, -20075.7471, 46.767639, 46.561944, 23020.7271, 98.308921},
};

// Widens character by character, which is correct only for ASCII names like those in the table
// above.
std::u16string wide(const char* s) { return {s, s + std::char_traits<char>::length(s)}; }

}  // namespace

TEST(GasComponents, TableRowsInFixedOrderWithNasaPolynomials) {
    // An ASSERT, because the loop below indexes both tables and must not run when their lengths
    // differ.
    ASSERT_EQ(std::size(polynomial_rows), gas_components.size());
    const TemperatureTerms low = temperature_terms(298.15);
    const TemperatureTerms high = temperature_terms(1500);
    for (int i = 0; i < component_count; ++i) {
        const PolynomialRow& r = polynomial_rows[i];
        const GasComponent& c = gas_components[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(c.name, wide(r.name));
        // The tolerances follow the decimals stored in the rows: six for cp/R and S/R, four for
        // H/R.
        EXPECT_NEAR(nasa_cp_r(c.low, low), r.cp298, 1e-6);
        EXPECT_NEAR(nasa_h_r(c.low, low), r.h298, 1e-4);
        EXPECT_NEAR(nasa_s_r(c.low, low), r.s298, 1e-6);
        EXPECT_NEAR(nasa_cp_r(c.high, high), r.cp1500, 1e-6);
        EXPECT_NEAR(nasa_h_r(c.high, high), r.h1500, 1e-4);
        EXPECT_NEAR(nasa_s_r(c.high, high), r.s1500, 1e-6);
        EXPECT_EQ(c.gas_constant, 8.314472 / c.molar_mass);
    }
    // 8.314472 / 296.80 is about 0.028, so molar masses are in kg/mol and gas constants in J/(kg
    // K).
    EXPECT_DOUBLE_EQ(gas_components[0].gas_constant, 296.8033869505308);
    EXPECT_EQ(gas_components[25].name, u"H2O");
    // vinylidene, not acetylene (b1 = 37126.19 there)
    EXPECT_EQ(gas_components[16].low.b1, 47361.1018);
}

TEST(GasComponents, IdealGasFunctions) {
    EXPECT_NEAR(component_cp_t(0, 273.15), 1.039342, 5e-7);
    // Enthalpy is counted from 273.15 K, so at that temperature a value is subtracted from itself
    // and the result is exactly 0.
    for (int i = 0; i < component_count; ++i) EXPECT_EQ(component_h_t(i, 273.15), 0.0) << i;
    // Helium, neon and argon are monatomic, with cp/R = 2.5 at any temperature. The division by
    // 1000 gives kJ/(kg K), about 5.19 for helium.
    for (int i : {3, 4, 5})
        EXPECT_DOUBLE_EQ(component_cp_t(i, 500), 2.5 * gas_components[i].gas_constant / 1000);
    // at 1000 K the upper set applies: cp equals the upper polynomial exactly
    const GasComponent& n2 = gas_components[0];
    const TemperatureTerms x = temperature_terms(1000);
    EXPECT_EQ(component_cp_t(0, 1000), nasa_cp_r(n2.high, x) * n2.gas_constant / 1000);
    // The two sets do not meet exactly at 1000 K. This inequality shows that the equality above
    // really tells them apart.
    EXPECT_NE(component_cp_t(0, 1000), nasa_cp_r(n2.low, x) * n2.gas_constant / 1000);
    // Entropy has no reference value subtracted, unlike enthalpy. Rounding the row to six decimals
    // leaves up to 5e-7 * 0.297 = 1.5e-7, hence the tolerance.
    EXPECT_NEAR(component_s_t(0, 1500), 29.091351 * n2.gas_constant / 1000, 2e-7);
    // The reference at 273.15 K comes from the lower set even when the temperature itself falls in
    // the upper one. The result here is about 1397 kJ/kg.
    EXPECT_NEAR(component_h_t(0, 1500), (4618.9849 - nasa_h_r(n2.low, temperature_terms(273.15))) *
                                            n2.gas_constant / 1000, 2e-5);
}

TEST(GasComponents, FindComponentComparesLettersWithoutCase) {
    struct Case {
        std::u16string_view name;
        int index;
    };
    // The whole name must match apart from case: spaces are not trimmed, a longer name such as
    // "CO22" is no match, and -1 means not found.
    const Case cases[] = {{u"co2", 10}, {u"Co2", 10}, {u"CO2", 10}, {u"CO2 ", -1}, {u" CO2", -1},
                          {u"c6h14", 29}, {u"", -1},   {u"CO22", -1}, {u"Steam", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(find_component(c.name), c.index) << std::string(c.name.begin(), c.name.end());
}

TEST(GasComponents, FindGasTriesBuiltInMixturesThenComponents) {
    // One mixture object serves all the lookups, so each must overwrite whatever the one before
    // left in it.
    GasMixture m;
    ASSERT_TRUE(find_gas(u"dryair", m));
    // The name comes back in the table's spelling, not in the caller's.
    EXPECT_EQ(m.name, u"DryAir");
    ASSERT_EQ(m.count, 4);
    EXPECT_EQ(m.component_index[0], 5);
    EXPECT_EQ(m.fraction[2], 0.755425);
    // Slot 4 is the first one past the count and must read 0.
    EXPECT_EQ(m.fraction[4], 0.0);

    ASSERT_TRUE(find_gas(u"NATURALGAS", m));
    EXPECT_EQ(m.count, 8);
    double sum = 0;
    for (int i = 0; i < m.count; ++i) sum += m.fraction[i];
    EXPECT_NEAR(sum, 1.00000172, 1e-12);  // stored, not renormalised

    // A single component is returned as a mixture of one part with fraction 1.
    ASSERT_TRUE(find_gas(u"h2o", m));
    EXPECT_EQ(m.name, u"H2O");
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.component_index[0], 25);
    EXPECT_EQ(m.fraction[0], 1.0);

    // A failed lookup must clear the mixture: the H2O left by the previous call, index 25 with
    // fraction 1, may not survive.
    EXPECT_FALSE(find_gas(u"Steam", m));
    EXPECT_EQ(m.count, 0);
    EXPECT_TRUE(m.name.empty());
    EXPECT_EQ(m.fraction[0], 0.0);
    EXPECT_EQ(m.component_index[0], 0);
}

TEST(GasComponents, AshMeanHeatCapacity) {
    // Linear between table points: at 50 the mean of 0.7745 (at 0) and 0.808 (at 100) is 0.79125.
    // Below -100 and above 2500 the end values hold.
    const std::pair<double, double> cases[] = {{-200, 0.75775}, {-50, 0.766125}, {50, 0.79125},
                                               {150, 0.82685},  {2450, 1.256},   {3000, 1.256},
                                               {1550, 1.1723},  {-100, 0.75775}, {2500, 1.256}};
    for (auto [t, c] : cases) EXPECT_NEAR(ash_cp_t(t), c, 1e-12) << t;
    for (const AshPoint& p : ash_table) EXPECT_EQ(ash_cp_t(p.t), p.c) << p.t;
    // Comparisons with NaN are false, so a table search could end in one of the constant branches.
    // NaN must come out as NaN instead.
    EXPECT_TRUE(std::isnan(ash_cp_t(NAN)));
}

TEST(GasComponents, AshTrueHeatCapacityIsTheDerivativeOfTheEnthalpyTerm) {
    // d(c t)/dt inside the intervals and outside the table
    const double step = 1e-4;
    // Starting at -236.3 with steps of 37.5, t never falls on a whole degree, so the central
    // difference does not straddle a bend at a whole-degree table point. The range runs past both
    // ends of the table.
    for (double t = -236.3; t <= 2700; t += 37.5) {
        const double numeric = (ash_cp_t(t + step) * (t + step) - ash_cp_t(t - step) * (t - step)) / (2 * step);
        EXPECT_NEAR(ash_true_cp_t(t), numeric, 1e-6) << t;
    }
    // the right-hand derivative at the table points
    for (const AshPoint& p : ash_table) {
        // The slope changes at a table point, so only a forward difference fits: the function
        // takes the interval to the right there.
        const double numeric = (ash_cp_t(p.t + step) * (p.t + step) - p.c * p.t) / step;
        EXPECT_NEAR(ash_true_cp_t(p.t), numeric, 1e-6) << p.t;
    }
    // c + t * dc/dt with the interval from 100 to 200: 0.808 + 0.000377 * 100 = 0.8457. The
    // interval on the left would give 0.8415.
    EXPECT_NEAR(ash_true_cp_t(100), 0.808 + (0.8457 - 0.808) / 100 * 100, 1e-12);
    // A negative t turns the rising slope into a deduction: 0.75775 - 0.01675 = 0.741, below the
    // mean value.
    EXPECT_NEAR(ash_true_cp_t(-100), 0.75775 + (0.7745 - 0.75775) / 100 * -100, 1e-12);
    // Outside the table the mean value is constant, its slope is 0, and true and mean heat
    // capacity coincide. The end point 2500 already counts as outside.
    EXPECT_EQ(ash_true_cp_t(-300), 0.75775);
    EXPECT_EQ(ash_true_cp_t(2500), 1.256);
    EXPECT_EQ(ash_true_cp_t(4000), 1.256);
}
