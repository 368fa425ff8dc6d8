// Seeded mutations of a valid .cmp file: the reader must either refuse a file or
// return a medium whose sizes agree with its counts, never read past what it
// allocated (checked under the sanitizers) and never leak.
#include <gtest/gtest.h>

#include <random>

#include "medium/cmp_file.h"
#include "medium_fixtures.h"

namespace {

using medium_test::file_bytes;
using medium_test::write_bytes;

void set_u16(std::vector<unsigned char>& b, std::size_t at, unsigned value) {
    if (at + 1 < b.size()) {
        b[at] = value & 0xFF;
        b[at + 1] = (value >> 8) & 0xFF;
    }
}

std::vector<unsigned char> mutate(const std::vector<unsigned char>& valid, std::mt19937& rng) {
    auto b = valid;
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t edits = 1 + pick(4);
    for (std::size_t e = 0; e < edits; ++e) {
        switch (pick(7)) {
        case 0:  // flip one bit anywhere
            if (!b.empty()) {
                b[pick(b.size())] ^= static_cast<unsigned char>(1u << pick(8));
            }
            break;
        case 1:  // cut the file anywhere
            b.resize(pick(b.size() + 1));
            break;
        case 2:  // counts anywhere from 0 to the 16-bit limit, mostly small
            set_u16(b, 405 + 2 * pick(2), pick(32) == 0 ? 65535 - pick(64) : pick(40));
            break;
        case 3:  // a wrong or a right marker
            set_u16(b, 409, pick(2) == 0 ? 101 : pick(65536));
            break;
        case 4:  // random bytes appended
            for (std::size_t n = pick(200); n != 0; --n) {
                b.push_back(static_cast<unsigned char>(pick(256)));
            }
            break;
        case 5:  // random byte in the header or name records
            if (b.size() > 405) {
                b[pick(405)] = static_cast<unsigned char>(pick(256));
            }
            break;
        default:  // both counts huge; rarely, since a later edit that makes such a file
                  // acceptable costs a fill of up to 64 MiB of zeros
            if (pick(6) == 0) {
                set_u16(b, 405, 65535);
                set_u16(b, 407, 65535 - pick(1000));
            }
            break;
        }
    }
    return b;
}

TEST(CmpFuzz, MutatedFilesAreRefusedOrReadConsistently) {
    medium_test::ScratchFolder folder("fuzz");
    const auto path = folder.file(u"f.cmp");
    ASSERT_TRUE(medium::write_cmp(path, medium_test::sample_medium(4, 6)));
    const auto valid = file_bytes(folder.path / "f.cmp");

    std::mt19937 rng(20240611);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        const auto bytes = mutate(valid, rng);
        write_bytes(folder.path / "f.cmp", bytes);
        medium::MediumTables m;
        if (medium::read_cmp(path, m)) {
            ++accepted;
            ASSERT_GE(bytes.size(), 411u);
            const std::size_t nT = bytes[405] | (bytes[406] << 8);
            const std::size_t nP = bytes[407] | (bytes[408] << 8);
            ASSERT_EQ(m.temperatures.size(), nT) << "round " << round;
            ASSERT_EQ(m.pressures.size(), nP) << "round " << round;
            ASSERT_EQ(m.values.size(), 5 * nP * nT) << "round " << round;
        } else {
            ASSERT_TRUE(m.values.empty() && m.pressures.empty() && m.temperatures.empty());
        }
        ASSERT_EQ(m.table_names.size(), 5u);
    }
    // The mutator keeps enough files valid for the accepting path to be exercised.
    EXPECT_GT(accepted, 300);
}

}  // namespace
