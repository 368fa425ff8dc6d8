/*
 * Checks the gas property, transport and conversion functions directly, on mixtures looked up by
 * name or put together from component indices and fractions. Forward functions are held to
 * reference values or to sums over the pure components. The searches for temperature from enthalpy
 * or entropy are mostly fed with forward results and must return the starting temperature. Where
 * no temperature can be found, they must return one particular NaN bit pattern, not just some NaN.
 * Mixture functions take degrees Celsius, while the component enthalpy and heat capacity take
 * kelvin.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gas/composition.h"
#include "gas/mixture_properties.h"
#include "gas/mixture_transport.h"

using namespace gas;

namespace {

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value; after an
// unknown name the test is marked failed but goes on.
GasMixture gas_named(std::u16string_view name) {
    GasMixture m;
    EXPECT_TRUE(find_gas(name, m));
    return m;
}

// A mixture as a range reader builds it: entries in order, fractions as given.
GasMixture entries(std::initializer_list<std::pair<int, double>> list) {
    GasMixture m;
    // Nothing is merged, normalised or checked here: {N2, 0.98} stays 0.98 and a repeated
    // component takes two entries. The list must fit the arrays of the mixture.
    for (auto [index, fraction] : list) {
        m.component_index[m.count] = index;
        m.fraction[m.count] = fraction;
        ++m.count;
    }
    return m;
}

// Compares bits, since a NaN is unequal even to itself. An ordinary quiet NaN such as
// 0x7FF8000000000000 does not pass, so a NaN that merely fell out of the arithmetic is told apart
// from a reported failure.
bool is_failure_nan(double x) {
    return std::bit_cast<std::uint64_t>(x) == 0x7FFFFFFFFFFFFFFF;
}

// Positions in the component table of the library; they must follow its order.
constexpr int N2 = 0, O2 = 1, H2O = 25, CH4 = 15;

}  // namespace

TEST(GasMixtureProperties, DryAirReferenceValues) {
    const GasMixture air = gas_named(u"DryAir");
    // Enthalpy is counted from 0 C, hence the exact zero here and the negative value at -73.15 C.
    EXPECT_EQ(mixture_h_t(0, air, 0), 0.0);
    EXPECT_NEAR(mixture_h_t(100, air, 0), 100.657, 5e-4);
    EXPECT_NEAR(mixture_cp_t(20, air, 0), 1.00462, 5e-6);
    EXPECT_NEAR(mixture_s_pt(1, 20, air), 6.85149, 5e-6);
    EXPECT_NEAR(mixture_rho_pt(1, 0, air), 1.27529, 5e-6);
    // This line and the next take the ends of the temperature range: -73.15 C is 200 K and 5726.85
    // C is 6000 K.
    EXPECT_NEAR(mixture_h_t(-73.15, air, 0), -73.37, 5e-3);
    EXPECT_NEAR(mixture_h_t(5726.85, air, 0), 7245.8, 5e-2);
    // The gas constant is subtracted in full even with an ash content of 0.1: the ash changes cp
    // but not the difference between cp and cv.
    EXPECT_DOUBLE_EQ(mixture_cv_t(20, air, 0.1), mixture_cp_t(20, air, 0.1) - mixture_gas_constant(air));
}

TEST(GasMixtureProperties, CoefficientSetSwitchesAtExactly1000K) {
    const GasMixture air = gas_named(u"DryAir");
    double cp = 0;
    // 726.85 C is 1000 K, so the mixture must pick the same coefficient set at the boundary as the
    // component function does when given 1000.0 directly.
    for (int i = 0; i < air.count; ++i) cp += air.fraction[i] * component_cp_t(air.component_index[i], 1000.0);
    EXPECT_DOUBLE_EQ(mixture_cp_t(726.85, air, 0), cp);
}

TEST(GasMixtureProperties, SingleEntryScalesEnthalpyButNotEntropy) {
    const GasMixture n2_98 = entries({{N2, 0.98}});
    const GasMixture n2 = entries({{N2, 1.0}});
    // 300 C is 573.15 K. The enthalpy is a plain sum weighted by the fractions, so a lone 0.98
    // scales it, while the entropy comes out as for the full fraction.
    EXPECT_DOUBLE_EQ(mixture_h_t(300, n2_98, 0), 0.98 * component_h_t(N2, 573.15));
    EXPECT_DOUBLE_EQ(mixture_s_pt(3, 300, n2_98), mixture_s_pt(3, 300, n2));
    // a repeated component adds up like one entry with the summed fraction
    const GasMixture twice = entries({{N2, 0.5}, {N2, 0.5}});
    EXPECT_NEAR(mixture_s_pt(3, 300, twice), mixture_s_pt(3, 300, n2), 1e-12);
    EXPECT_NEAR(mixture_h_t(300, twice, 0), mixture_h_t(300, n2, 0), 1e-12);
}

TEST(GasMixtureProperties, VanishingEntryAddsNoLogarithm) {
    const GasMixture with_trace = entries({{N2, 1.0}, {O2, 1e-12}});
    EXPECT_TRUE(std::isfinite(mixture_s_pt(1, 20, with_trace)));
    // A zero fraction would bring in the logarithm of 0, and 0 times minus infinity is NaN, so
    // such an entry must be left out of the mixing term.
    const GasMixture with_zero = entries({{N2, 1.0}, {O2, 0.0}});
    EXPECT_NEAR(mixture_s_pt(1, 20, with_zero), mixture_s_pt(1, 20, entries({{N2, 1.0}})), 1e-12);
}

TEST(GasMixtureProperties, AshEnthalpyAndHeatCapacityAgree) {
    const GasMixture air = gas_named(u"DryAir");
    // The ash adds 108.737 - 100.657 = 8.08 at 100 C. An enthalpy of 100 is therefore reached at a
    // lower temperature, 92.013 C, as the next line checks.
    EXPECT_NEAR(mixture_h_t(100, air, 0.1), 108.737, 5e-4);
    EXPECT_NEAR(mixture_t_h(100, air, 0.1), 92.013, 5e-4);
    EXPECT_EQ(mixture_cp_t(100, air, 0), mixture_cp_t(100, air, 0.0));
    // cp is dh/dt including the ash, across interpolated intervals and plateaus
    for (double t : {-90.0, 20.0, 150.0, 777.0, 1250.0, 1550.0, 1650.0, 2450.0, 3000.0}) {
        const double step = 1e-3;
        // Central difference: at 20 C it takes the enthalpies at 19.999 and 20.001 and divides by
        // 0.002.
        const double dh = (mixture_h_t(t + step, air, 0.3) - mixture_h_t(t - step, air, 0.3)) / (2 * step);
        EXPECT_NEAR(mixture_cp_t(t, air, 0.3), dh, 1e-6) << t;
    }
}

TEST(GasMixtureProperties, TemperatureSearchesRoundTrip) {
    const GasMixture air = gas_named(u"DryAir");
    EXPECT_NEAR(mixture_t_h(100.657, air, 0), 100.0, 2e-4);
    EXPECT_NEAR(mixture_t_ps(1, 6.85149, air), 20.0, 5e-4);
    const GasMixture mixtures[] = {air, gas_named(u"NaturalGas"), gas_named(u"FlueGas"),
                                   entries({{H2O, 0.6}, {CH4, 0.4}})};
    for (const GasMixture& m : mixtures) {
        // -73 and 5726 lie just inside the ends of the range, and 726.85 is the point where the
        // coefficient sets switch.
        for (double t : {-73.0, -20.0, 0.0, 450.0, 726.85, 1500.0, 5726.0}) {
            for (double ash : {0.0, 0.25}) {
                EXPECT_NEAR(mixture_t_h(mixture_h_t(t, m, ash), m, ash), t, 2e-4) << t;
            }
            // Entropy takes no ash content, so this check stands outside the ash loop.
            EXPECT_NEAR(mixture_t_ps(7.5, mixture_s_pt(7.5, t, m), m), t, 2e-4) << t;
        }
    }
}

TEST(GasMixtureProperties, SearchesGiveNanOutsideTheirReach) {
    const GasMixture air = gas_named(u"DryAir");
    const double inf = std::numeric_limits<double>::infinity();
    // The first two values lie just beyond the enthalpies at the ends of the range, about -73.37
    // and 7245.8.
    for (double h : {-73.4, 7246.0, -1000.0, 1e300, inf, -inf, double(NAN)})
        EXPECT_TRUE(is_failure_nan(mixture_t_h(h, air, 0))) << h;
    EXPECT_TRUE(is_failure_nan(mixture_t_h(100, air, NAN)));
    for (double s : {0.0, 100.0, inf, double(NAN)}) EXPECT_TRUE(is_failure_nan(mixture_t_ps(1, s, air))) << s;
    for (double p : {0.0, -1.0, double(NAN)}) EXPECT_TRUE(is_failure_nan(mixture_t_ps(p, 6.85, air))) << p;
    // Only some NaN is required here: a failed temperature passed on to another function must not
    // turn into a number.
    EXPECT_TRUE(std::isnan(mixture_rho_pt(1, failure_nan, air)));
}

TEST(GasMixtureProperties, BrentSolveEndsOnAnyFunction) {
    // a root at an end of the bracket, a function that is NaN inside the bracket,
    // and a sign change at a jump
    EXPECT_NEAR(brent_solve([](double t) { return t - 5726.85; }), 5726.85, 1e-9);
    EXPECT_NEAR(brent_solve([](double t) { return t - (200 - 273.15); }), -73.15, 1e-9);
    // The function has no usable values between 0 and 3000, so the search has to end with a finite
    // result but need not find 100.
    EXPECT_TRUE(std::isfinite(brent_solve([](double t) { return t > 0 && t < 3000 ? NAN : t - 100; })));
    // No root exists at a jump; the search must close in on the place where the sign changes.
    EXPECT_NEAR(brent_solve([](double t) { return t < 1234.5 ? -1.0 : 1.0; }), 1234.5, 2e-4);
    // The cube root is vertical at its zero, which makes interpolation slow; the count shows that
    // the search still ends in a bounded number of steps.
    int calls = 0;
    brent_solve([&](double t) { ++calls; return std::cbrt(t - 1000); });
    EXPECT_LT(calls, 200);
}

TEST(GasMixtureTransport, ReferenceValues) {
    const GasMixture air = gas_named(u"DryAir");
    struct Case {
        const char* what;
        double value, expected;
    };
    const Case cases[] = {
        {"eta N2 0 C", component_eta_t(0, N2), 1.64651e-5},
        {"lam N2 0 C", component_lam_t(0, N2), 0.0232215},
        {"eta air 20 C", mixture_eta_t(20, air), 1.80312e-5},
        {"lam air 20 C", mixture_lam_t(20, air), 0.0245887},
        {"nu air 20 C", mixture_nu_pt(1, 20, air), 1.51742e-5},
        {"Pr air 20 C", mixture_pr_t(20, air, 0), 0.736705},
        {"eta air 1000 C", mixture_eta_t(1000, air), 4.97319e-5},
        {"lam air 1000 C", mixture_lam_t(1000, air), 0.0767721},
    };
    // A ratio suits values from about 1e-5 to 0.7 alike. The six digits of 1.64651e-5 alone allow
    // an error of 0.000005 / 1.64651, about 3e-6, so the limit of 4e-6 leaves little room.
    for (const Case& c : cases) EXPECT_NEAR(c.value / c.expected, 1.0, 4e-6) << c.what;
}

TEST(GasMixtureTransport, OneComponentGivesThePureValues) {
    // Neither a fraction below 1 nor a split into two equal entries may change the pure value.
    const GasMixture cases[] = {entries({{N2, 0.98}}), entries({{N2, 0.5}, {N2, 0.5}})};
    for (const GasMixture& m : cases) {
        EXPECT_NEAR(mixture_eta_t(0, m) / component_eta_t(0, N2), 1.0, 1e-14);
        EXPECT_NEAR(mixture_lam_t(0, m) / component_lam_t(0, N2), 1.0, 1e-14);
    }
}

TEST(GasMixtureTransport, InteractionMatricesDoNotDependOnEntryOrder) {
    // the lower triangles are derived from the upper ones: reversing the entries must
    // give the same mixture values
    const GasMixture forward = entries({{N2, 0.5}, {H2O, 0.2}, {CH4, 0.2}, {2, 0.1}});
    const GasMixture reverse = entries({{2, 0.1}, {CH4, 0.2}, {H2O, 0.2}, {N2, 0.5}});
    EXPECT_NEAR(mixture_eta_t(300, forward) / mixture_eta_t(300, reverse), 1.0, 1e-14);
    EXPECT_NEAR(mixture_lam_t(300, forward) / mixture_lam_t(300, reverse), 1.0, 1e-14);
}

TEST(GasComposition, ConversionsMolarMassAndGasConstant) {
    const GasMixture air = gas_named(u"DryAir");
    EXPECT_NEAR(mixture_molar_mass(air), 28.962989, 5e-7);
    EXPECT_NEAR(mixture_gas_constant(air), 0.2870723, 5e-8);

    GasMixture n2_o2 = entries({{N2, 0.79}, {O2, 0.21}});
    // Here 0.79 and 0.21 count as mass fractions: 1 / (0.79 / 28.01 + 0.21 / 32.00) is about
    // 28.77. The next line takes the same numbers as volume fractions, which gives the larger
    // 28.85.
    EXPECT_NEAR(mixture_molar_mass(n2_o2), 28.765774, 5e-7);
    n2_o2.fraction = volume_to_mass(n2_o2, n2_o2.fraction);
    EXPECT_NEAR(100 * n2_o2.fraction[0], 76.708249, 5e-7);
    EXPECT_NEAR(100 * n2_o2.fraction[1], 23.291751, 5e-7);
    // Slots beyond the entries of the mixture must stay zero after a conversion.
    EXPECT_EQ(n2_o2.fraction[2], 0.0);
    EXPECT_NEAR(mixture_molar_mass(n2_o2), 28.850334, 5e-7);

    const GasMixture flue = gas_named(u"FlueGas");
    const Fractions y = mass_to_volume(flue, flue.fraction);
    const double expected[] = {13.00003, 10.99996, 3.99997, 72.00004};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(100 * y[i], expected[i], 5e-6) << i;
    const Fractions x = volume_to_mass(flue, y);
    // Each conversion normalises its result, while the stored fractions add up to 0.999999; the
    // way there and back therefore returns them divided by that sum.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(x[i], flue.fraction[i] / 0.999999, 1e-12) << i;
}
