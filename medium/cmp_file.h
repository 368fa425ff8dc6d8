// A custom medium: five property tables on one pressure-temperature grid, and its
// binary .cmp file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace medium {

// The tables in the order of the file and of the worksheet layout.
inline constexpr std::array<std::u16string_view, 5> medium_table_names{
    u"h_pt", u"lam_pt", u"nu_pt", u"cp_pt", u"rho_pt"};

struct MediumTables {
    std::vector<double> pressures;             // nP, the row axis of every table
    std::vector<double> temperatures;          // nT, the column axis of every table
    std::vector<std::u16string> table_names;   // the five names, in order
    std::vector<double> values;                // table k, pressure p, temperature t at (k nP + p) nT + t
};

// Empties the axes and values and sets the five table names.
void reset_medium(MediumTables& medium);

// Reads a .cmp file; true when it was accepted. A refused file leaves the medium
// empty apart from its table names.
bool read_cmp(const std::u16string& path, MediumTables& medium);

// Writes a .cmp file; false when it cannot be written completely, or when the medium
// cannot be expressed in the format (more than 65535 pressures or temperatures, or
// values that do not fill the five tables). The file is written under a new name of its
// own beside `path` and replaces the old one only when complete: on any failure,
// running out of memory included, an existing file is left untouched and no temporary
// file stays behind; of two writers at once, the file ends as one or the other wrote it.
bool write_cmp(const std::u16string& path, const MediumTables& medium);

// The file's base name as the name records hold it: the file-name part of `path`
// without its extension, at most 80 characters.
std::u16string cmp_base_name(const std::u16string& path);

// Layout of the file.
inline constexpr std::size_t cmp_record_size = 81;
inline constexpr std::size_t cmp_data_offset = 5 * cmp_record_size + 3 * 2;  // 411
inline constexpr std::uint16_t cmp_format_marker = 101;
inline constexpr std::size_t cmp_max_count = 65535;
inline constexpr std::size_t cmp_max_base_name = cmp_record_size - 1;

// The zeros that complete a file cut short inside its data may number at most as
// many as the values the file holds, or this many (64 MiB), whichever is more. A
// file whose counts announce more is refused before anything is allocated for it.
inline constexpr std::uint64_t cmp_max_missing_values = std::uint64_t{1} << 23;

}  // namespace medium
