/*
 * Checks the .cmp writer and reader against real files in scratch folders, byte by byte for the
 * layout and by round trip for the contents. A file is a text header, four name records, two
 * 16-bit counts, a marker, and then the pressures, temperatures and table values as doubles. Most
 * tests write a valid medium first, then change its bytes or make a second write fail, and look at
 * what the reader returns or what is left on disk. The later tests hold the writer to replacing a
 * file whole or not at all, under a size limit, failing allocations and two competing threads.
 */
#include "medium/cmp_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "failing_allocations.h"
#include "medium_fixtures.h"

namespace {

using medium::MediumTables;
using medium_test::file_bytes;
using medium_test::sample_medium;
using medium_test::ScratchFolder;
using medium_test::write_bytes;

const std::string header_text = "Custom Medium Properties File. (C) Norvatek, 1999";

// Low byte first: 0x65 0x00 gives 101. Neither this nor double_at checks the size, so callers must
// first know that the bytes are there.
std::uint16_t u16_at(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

double double_at(const std::vector<unsigned char>& b, std::size_t at) {
    std::uint64_t bits = 0;
    // Starts at the highest byte and shifts it up, so the result does not depend on the byte order
    // of the machine. For 1.0, stored as six zeros, 0xF0, 0x3F, the first two rounds give 0x3FF0
    // and the other six shift it to the top.
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | b[at + i];
    }
    return std::bit_cast<double>(bits);
}

// Compares the doubles exactly, with no tolerance, since a round trip copies their bits and does
// no arithmetic on them.
void expect_same_medium(const MediumTables& a, const MediumTables& b) {
    EXPECT_EQ(a.pressures, b.pressures);
    EXPECT_EQ(a.temperatures, b.temperatures);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.table_names, b.table_names);
}

TEST(CmpFile, MediumOfTwoPressuresAndThreeTemperaturesHasTheDocumentedLayout) {
    ScratchFolder folder("layout");
    const auto path = folder.file(u"boiler.test.cmp");
    const MediumTables written = sample_medium(2, 3);
    ASSERT_TRUE(medium::write_cmp(path, written));

    const auto bytes = file_bytes(path);
    // 411 bytes come before the data, then 2 + 3 + 5 * 2 * 3 = 35 doubles of 8 bytes: 411 + 280 =
    // 691. This must be an ASSERT, because the checks below index up to the last byte.
    ASSERT_EQ(bytes.size(), 691u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 49), header_text);
    for (std::size_t i = 49; i < 81; ++i) {
        EXPECT_EQ(bytes[i], 0) << "header byte " << i;
    }
    // The name records start at 81, 162, 243 and 324, so the fourth ends at 405, where the counts
    // begin.
    for (std::size_t record = 1; record <= 4; ++record) {
        const std::size_t at = 81 * record;
        EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 11), "boiler.test");
        EXPECT_EQ(bytes[at + 11], 0);
        // The rest of a name record is the header record's bytes at the same places.
        EXPECT_TRUE(std::equal(bytes.begin() + at + 12, bytes.begin() + at + 81, bytes.begin() + 12));
    }
    EXPECT_EQ(u16_at(bytes, 405), 3);  // nT first
    EXPECT_EQ(u16_at(bytes, 407), 2);  // then nP
    EXPECT_EQ(u16_at(bytes, 409), 101);
    EXPECT_EQ(double_at(bytes, 411), written.pressures[0]);      // pressures first
    // Two pressures take 16 bytes, and the three temperatures after them another 24, which puts
    // the first table value at 411 + 40.
    EXPECT_EQ(double_at(bytes, 411 + 16), written.temperatures[0]);
    EXPECT_EQ(double_at(bytes, 411 + 40), written.values[0]);
    EXPECT_EQ(double_at(bytes, 683), written.values.back());

    MediumTables read;
    ASSERT_TRUE(medium::read_cmp(path, read));
    expect_same_medium(read, written);

    // Writing what was read gives the same bytes.
    ASSERT_TRUE(medium::write_cmp(path, read));
    EXPECT_EQ(file_bytes(path), bytes);
}

TEST(CmpFile, BaseNameIsTheFileNamePartWithoutItsExtension) {
    const struct {
        std::u16string path;
        std::u16string base_name;
    } cases[] = {
        {u"C:\\data\\boiler.test.cmp", u"boiler.test"},
        {u"C:\\data\\boiler", u"boiler"},
        {u"C:\\data\\.cmp", u""},
        {u"/home/user/a.b.c.cmp", u"a.b.c"},
        {u"plain.cmp", u"plain"},
        {u"dir.v2/medium", u"medium"},
        {std::u16string(100, u'x') + u".cmp", std::u16string(80, u'x')},
        {std::u16string(80, u'y') + u".cmp", std::u16string(80, u'y')},
    };
    // The extension starts at the last dot after the last separator of either kind, so the dot in
    // "dir.v2/medium" cuts nothing. Names are cut to 80 characters, which leaves one byte of an
    // 81-byte record for the closing zero.
    for (const auto& c : cases) {
        EXPECT_EQ(medium::cmp_base_name(c.path), c.base_name);
    }
}

TEST(CmpFile, NameRecordsHoldTheShortenedOrLowByteName) {
    ScratchFolder folder("names");
    const struct {
        std::u16string file_name;
        std::string record_text;
    } cases[] = {
        {std::u16string(100, u'n') + u".cmp", std::string(80, 'n')},
        {u".cmp", ""},
        // Each character keeps its low 8 bits: U+0416 -> 0x16, U+0436 -> 0x36.
        {u"\u0416\u0436.cmp", "\x16\x36"},
    };
    for (const auto& c : cases) {
        const auto path = folder.file(c.file_name);
        ASSERT_TRUE(medium::write_cmp(path, sample_medium(1, 1)));
        const auto bytes = file_bytes(folder.path / c.file_name);
        // One pressure, one temperature and one value for each of the five tables make 7 doubles.
        ASSERT_EQ(bytes.size(), 411u + 8 * 7);
        for (std::size_t record = 1; record <= 4; ++record) {
            const std::size_t at = 81 * record;
            EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + c.record_text.size()), c.record_text);
            // For the 80-character name this is the last byte of the record, so the name must not
            // run into the next one.
            EXPECT_EQ(bytes[at + c.record_text.size()], 0);
        }
        MediumTables read;
        EXPECT_TRUE(medium::read_cmp(path, read));
    }
}

TEST(CmpFile, ReaderChecksHeaderTextMarkerAndCountsOnly) {
    ScratchFolder folder("checks");
    const auto path = folder.file(u"m.cmp");
    ASSERT_TRUE(medium::write_cmp(path, sample_medium(2, 3)));
    const auto valid = file_bytes(folder.path / "m.cmp");

    // Each change is applied to a fresh copy of the valid file, so changes do not add up. A
    // refused file must also leave the medium with empty grids and its five table names, not half
    // filled.
    const auto accepted_after = [&](auto&& change) {
        auto bytes = valid;
        change(bytes);
        write_bytes(folder.path / "m.cmp", bytes);
        MediumTables m;
        const bool accepted = medium::read_cmp(path, m);
        if (!accepted) {
            EXPECT_TRUE(m.pressures.empty() && m.temperatures.empty() && m.values.empty());
            EXPECT_EQ(m.table_names.size(), 5u);
        }
        return accepted;
    };

    // The 50th byte is the zero that ends the text; it is compared too, so turning it into a space
    // is refused.
    for (std::size_t i = 0; i < 50; ++i) {
        EXPECT_FALSE(accepted_after([i](auto& b) { b[i] ^= 0x20; })) << "header byte " << i;
    }
    // The rest of the header and all the name records can hold anything: the reader does not
    // compare the names with the file name.
    for (std::size_t i = 50; i < 405; ++i) {
        EXPECT_TRUE(accepted_after([i](auto& b) { b[i] = 0xA5; })) << "free byte " << i;
    }
    EXPECT_FALSE(accepted_after([](auto& b) { b[409] = 100; }));
    EXPECT_FALSE(accepted_after([](auto& b) { b[409] = 102; }));
    EXPECT_FALSE(accepted_after([](auto& b) { b[410] = 1; }));  // 101 + 256
    EXPECT_FALSE(accepted_after([](auto& b) { b[405] = 0; }));  // nT = 0
    EXPECT_FALSE(accepted_after([](auto& b) { b[407] = 0; }));  // nP = 0
    EXPECT_FALSE(accepted_after([](auto& b) { b.resize(0); }));
    EXPECT_FALSE(accepted_after([](auto& b) { b.resize(49); }));
    EXPECT_FALSE(accepted_after([](auto& b) { b.resize(409); }));  // ends before the marker

    MediumTables m;
    EXPECT_FALSE(medium::read_cmp(folder.file(u"missing.cmp"), m));
    EXPECT_FALSE(medium::read_cmp(u"", m));
    EXPECT_FALSE(medium::read_cmp(folder.path.u16string(), m));  // a folder
}

TEST(CmpFile, FileCutShortInsideItsDataLoadsWithZeros) {
    ScratchFolder folder("short");
    const auto path = folder.file(u"m.cmp");
    const MediumTables full = sample_medium(2, 3);
    ASSERT_TRUE(medium::write_cmp(path, full));
    auto bytes = file_bytes(folder.path / "m.cmp");

    // Cut in the middle of the 11th table value: values 0..9 stay, the rest are 0.
    bytes.resize(411 + 8 * 5 + 8 * 10 + 3);
    write_bytes(folder.path / "m.cmp", bytes);
    MediumTables m;
    ASSERT_TRUE(medium::read_cmp(path, m));
    EXPECT_EQ(m.pressures, full.pressures);
    EXPECT_EQ(m.temperatures, full.temperatures);
    // The grid keeps the size given by the counts, 5 * 2 * 3, however few values the file holds.
    // The three stray bytes of the 11th value must not turn into a number.
    ASSERT_EQ(m.values.size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(m.values[i], i < 10 ? full.values[i] : 0.0) << i;
    }

    // Cut right after the counts: the whole grid is zeros.
    bytes.resize(411);
    write_bytes(folder.path / "m.cmp", bytes);
    ASSERT_TRUE(medium::read_cmp(path, m));
    EXPECT_EQ(m.pressures, std::vector<double>(2, 0.0));
    EXPECT_EQ(m.values, std::vector<double>(30, 0.0));
}

// Counts that announce far more data than the file holds are refused without
// allocating for them; a short file is completed with at most max(values present,
// 2^23) zeros.
TEST(CmpFile, CountsAnnouncingMoreThanTheFileCanBackAreRefused) {
    ScratchFolder folder("counts");
    const auto path = folder.file(u"m.cmp");
    ASSERT_TRUE(medium::write_cmp(path, sample_medium(2, 3)));
    const auto valid = file_bytes(folder.path / "m.cmp");

    const auto with_counts = [&](std::uint16_t nT, std::uint16_t nP, std::size_t length) {
        auto bytes = valid;
        // Cuts the valid file or extends it with filler bytes; the counts are written afterwards,
        // so they need not match the length.
        bytes.resize(length, 0x3F);
        bytes[405] = nT & 0xFF;
        bytes[406] = nT >> 8;
        bytes[407] = nP & 0xFF;
        bytes[408] = nP >> 8;
        write_bytes(folder.path / "m.cmp", bytes);
        MediumTables m;
        const bool accepted = medium::read_cmp(path, m);
        if (accepted) {
            EXPECT_EQ(m.pressures.size(), nP);
            EXPECT_EQ(m.temperatures.size(), nT);
            EXPECT_EQ(m.values.size(), 5u * nP * nT);
        }
        return accepted;
    };

    // About 21 billion values announced, with 35 in the file.
    EXPECT_FALSE(with_counts(65535, 65535, 691));
    // 5 * 65535 * 30 + 65535 + 30 = 9895815 values, above 2^23 = 8388608, and the file holds none.
    EXPECT_FALSE(with_counts(65535, 30, 411));
    // 5 * 1295^2 + 2 * 1295 = 8387715 values fit the allowance of zeros, 1296 do not.
    EXPECT_TRUE(with_counts(1295, 1295, 411));
    // 5 * 1296^2 + 2 * 1296 = 8400672, just above 8388608.
    EXPECT_FALSE(with_counts(1296, 1296, 411));
    // Beyond the fixed allowance, a file holding half its values is completed.
    EXPECT_TRUE(with_counts(2000, 2000, 411 + 8 * 10002000));  // 20004000 values announced
}

TEST(CmpFile, WriterRefusesMediaTheFormatCannotHoldAndLeavesTheFileAlone) {
    ScratchFolder folder("refuse");
    const auto path = folder.file(u"m.cmp");
    ASSERT_TRUE(medium::write_cmp(path, sample_medium(2, 3)));
    const auto before = file_bytes(folder.path / "m.cmp");

    MediumTables too_many_pressures;
    medium::reset_medium(too_many_pressures);
    // One more than 16 bits can hold; stored in the count field it would wrap to 0. The values
    // match the counts, so the count alone is the reason to refuse.
    too_many_pressures.pressures.assign(65536, 1.0);
    too_many_pressures.temperatures.assign(1, 20.0);
    too_many_pressures.values.assign(5 * 65536, 0.0);
    EXPECT_FALSE(medium::write_cmp(path, too_many_pressures));

    MediumTables too_many_temperatures = too_many_pressures;
    // Swapping the axes keeps the number of values right, so this time only the temperature count
    // is too large.
    std::swap(too_many_temperatures.pressures, too_many_temperatures.temperatures);
    EXPECT_FALSE(medium::write_cmp(path, too_many_temperatures));

    MediumTables ragged = sample_medium(2, 3);
    // 29 values where the axes call for 30.
    ragged.values.pop_back();
    EXPECT_FALSE(medium::write_cmp(path, ragged));

    EXPECT_EQ(file_bytes(folder.path / "m.cmp"), before);

    EXPECT_FALSE(medium::write_cmp(folder.path.u16string(), sample_medium(1, 1)));
    EXPECT_FALSE(medium::write_cmp(folder.file(u"no-such-folder/m.cmp"), sample_medium(1, 1)));
    EXPECT_FALSE(medium::write_cmp(u"", sample_medium(1, 1)));

    // The largest counts the format holds are written and read back.
    MediumTables widest;
    medium::reset_medium(widest);
    widest.pressures.assign(1, 3.0);
    widest.temperatures.assign(65535, 7.0);
    widest.values.assign(5 * 65535, 1.5);
    ASSERT_TRUE(medium::write_cmp(path, widest));
    MediumTables read;
    ASSERT_TRUE(medium::read_cmp(path, read));
    expect_same_medium(read, widest);
}

// The disk fills up part-way through the new file (the file-size limit of the process
// stands in for it): the old file stays byte for byte and nothing is left beside it.
TEST(CmpFile, WriteFailingPartWayLeavesTheOldFileWhole) {
    ScratchFolder folder("part-way");
    const auto path = folder.file(u"m.cmp");
    ASSERT_TRUE(medium::write_cmp(path, sample_medium(2, 3)));
    const auto before = file_bytes(folder.path / "m.cmp");
    const MediumTables larger = sample_medium(40, 40);  // 65,051 bytes

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default, SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that write_cmp can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    // The limits fall inside the first name record, exactly where the data begins, inside the
    // data, and one byte before the end.
    const std::size_t limits[] = {100, 411, 4096, 65050};
    for (std::size_t limit : limits) {
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without privileges.
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = medium::write_cmp(path, larger);
        // Restored before the checks, so that nothing but the write under test runs under the
        // small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(written) << limit;
        EXPECT_EQ(file_bytes(folder.path / "m.cmp"), before) << limit;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()),
                  1)
            << limit;
    }
    std::signal(SIGXFSZ, previous_handler);

    // Room enough: the new file takes the old one's place.
    ASSERT_TRUE(medium::write_cmp(path, larger));
    MediumTables read;
    ASSERT_TRUE(medium::read_cmp(path, read));
    expect_same_medium(read, larger);
}

// Counts every entry directly in the folder, subfolders included, without going into them.
std::ptrdiff_t files_in(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// Memory runs out at each allocation of a write in turn: the old file stays byte for
// byte and nothing is left beside it, until a write gets through whole.
TEST(CmpFile, RunningOutOfMemoryPartWayLeavesTheOldFileAndNothingElse) {
    ScratchFolder folder("out-of-memory");
    // A name long enough that the name records need memory of their own.
    const auto path = folder.file(u"the thermal oil of the second boiler house.cmp");
    ASSERT_TRUE(medium::write_cmp(path, sample_medium(2, 3)));
    const auto before = file_bytes(path);
    const MediumTables larger = sample_medium(3, 4);
    bool written = false;
    const std::size_t failed_runs = test_allocations::with_each_allocation_failing(
        [&] {
            // If write_cmp is left by an exception, the assignment below never happens and written
            // stays false.
            written = false;
            written = medium::write_cmp(path, larger);
        },
        [&](std::size_t n, bool failed) {
            EXPECT_EQ(files_in(folder.path), 1) << "allocation " << n;
            if (failed) {
                EXPECT_FALSE(written) << "allocation " << n;
                EXPECT_EQ(file_bytes(path), before) << "allocation " << n;
            }
        });
    // Without a failed run, the checks on the old file would never have been made and the test
    // would prove nothing.
    EXPECT_GT(failed_runs, 0u);
    ASSERT_TRUE(written);
    MediumTables read;
    ASSERT_TRUE(medium::read_cmp(path, read));
    expect_same_medium(read, larger);
}

// Two writers save one file over and over at the same time, each its own medium: every
// save succeeds, and the file is always one of the two whole.
TEST(CmpFile, TwoWritersOfOneFileEachWriteAWholeFile) {
    ScratchFolder folder("two-writers");
    const auto path = folder.file(u"shared.cmp");
    const MediumTables media[2] = {sample_medium(30, 40), sample_medium(7, 5)};
    std::vector<unsigned char> expected[2];
    for (int w = 0; w < 2; ++w) {
        // The reference files go into folders of their own but keep the name shared.cmp, because
        // the name records hold the base name and the files are compared byte for byte.
        const auto alone = folder.file(w == 0 ? u"first/shared.cmp" : u"second/shared.cmp");
        std::filesystem::create_directories(std::filesystem::path(alone).parent_path());
        ASSERT_TRUE(medium::write_cmp(alone, media[w]));
        expected[w] = file_bytes(alone);
    }
    constexpr int saves = 200;
    int failures[2] = {0, 0};
    {
        std::jthread writers[2];
        for (int w = 0; w < 2; ++w) {
            // w is captured by value, since the loop changes it while the thread runs. Each thread
            // counts in its own element of failures, so the counters need no lock.
            writers[w] = std::jthread([&, w] {
                for (int i = 0; i < saves; ++i) {
                    failures[w] += medium::write_cmp(path, media[w]) ? 0 : 1;
                }
            });
        }
    }
    // The writers are joined when the block above ends, so the counters and the file are read only
    // after both have finished.
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    const auto bytes = file_bytes(path);
    EXPECT_TRUE(bytes == expected[0] || bytes == expected[1]) << bytes.size() << " bytes";
    EXPECT_EQ(files_in(folder.path), 3) << "shared.cmp and the two folders, nothing else";
}

}  // namespace
