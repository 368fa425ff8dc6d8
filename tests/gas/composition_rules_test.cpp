// The composition rules of the gas model on their own: rows and names in, a mixture or
// the refusing message id with its detail out, as every front end receives them.
#include <gtest/gtest.h>

#include <vector>

#include "gas/composition_rules.h"
#include "resources/message_ids.h"

using namespace gas;

namespace {

using Rows = std::vector<CompositionRow>;

TEST(CompositionRules, RefusalsCarryTheirIdAndDetail) {
    Rows too_many;
    // The 31 equal parts add up to about 100, so only the number of rows can be at fault.
    for (int i = 0; i < 31; ++i) too_many.push_back({u"N2", 100.0 / 31});
    // The name and sum are the detail for the message. A negative content reports its own
    // component and value, O2 and -20, although 120 - 20 = 100 would pass as a sum. A wrong total
    // reports no name: 79 + 24 = 103 is exactly 3 off and already refused.
    const struct {
        Rows rows;
        int id;
        std::u16string name;
        double sum;
    } cases[] = {
        {{}, message::invalid_component_name, u"", 0},
        {{{u"", 50}, {u"N2", 0}}, message::invalid_component_name, u"", 0},  // rows that do not count
        {{{u"N2", 79}, {u"Unobtainium", 21}}, message::invalid_component_name, u"Unobtainium", 0},
        {{{u"N2", 120}, {u"O2", -20}}, message::sum_not_100, u"O2", -20},
        {{{u"N2", 79}, {u"O2", 24}}, message::sum_not_100, u"", 103},
        {{{u"N2", 79}, {u"O2", 17.5}}, message::sum_not_100, u"", 96.5},
        {too_many, message::invalid_composition, u"", 0},
    };
    for (const auto& c : cases) {
        for (const Basis basis : {Basis::mass, Basis::volume}) {
            const CompositionResult result = mixture_of_rows(c.rows, basis);
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.message_id, c.id);
            EXPECT_EQ(result.name, c.name);
            EXPECT_EQ(result.sum, c.sum);
            // A refusal must not leave a partly filled mixture behind.
            EXPECT_EQ(result.mixture.count, 0);
        }
    }
}

TEST(CompositionRules, RowsOnEitherBasis) {
    // within 3 of 100 is accepted; the fractions are the percentages as given
    const CompositionResult mass = mixture_of_rows({{u"n2", 79}, {u"", 5}, {u"O2", 22}}, Basis::mass);
    ASSERT_TRUE(mass.ok());
    EXPECT_EQ(mass.mixture.count, 2);
    EXPECT_EQ(mass.mixture.component_index[0], find_component(u"N2"));
    EXPECT_EQ(mass.mixture.fraction[0], 0.79);
    EXPECT_EQ(mass.mixture.fraction[1], 0.22);

    const CompositionResult volume = mixture_of_rows({{u"N2", 79}, {u"O2", 21}}, Basis::volume);
    ASSERT_TRUE(volume.ok());
    EXPECT_NEAR(volume.mixture.fraction[0], 0.76708249, 5e-9);
    // On the volume basis the conversion normalises, so the fractions add up to 1 but for
    // rounding.
    EXPECT_NEAR(volume.mixture.fraction[0] + volume.mixture.fraction[1], 1.0, 1e-15);
}

TEST(CompositionRules, NamesInAnyLetterCase) {
    EXPECT_EQ(default_mixture().mixture.name, u"DryAir");
    EXPECT_EQ(mixture_of_name(u"naturalgas").mixture.name, u"NaturalGas");
    const CompositionResult co2 = mixture_of_name(u"co2");
    ASSERT_TRUE(co2.ok());
    EXPECT_EQ(co2.mixture.name, u"CO2");
    EXPECT_EQ(co2.mixture.count, 1);
    const CompositionResult unknown = mixture_of_name(u"Steam");
    EXPECT_EQ(unknown.message_id, message::invalid_gas_name);
    // The refused name comes back as it was given, ready for the message.
    EXPECT_EQ(unknown.name, u"Steam");
}

}  // namespace
