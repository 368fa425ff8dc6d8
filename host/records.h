// XLOPER12 records on the host's side: building the records the host passes to the
// add-in, and reading the values out of the records it gets back.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "xloper/xloper12.h"
#include "host/sheet.h"

// The memory behind records that the host builds: counted texts and cell arrays.
struct RecordStorage {
    std::vector<std::unique_ptr<char16_t[]>> texts;
    std::vector<std::unique_ptr<XLOPER12[]>> arrays;
    std::vector<std::unique_ptr<std::uint32_t[]>> areas;  // the XLMREF12 blocks of xltypeRef records
};

// Excel keeps at most this many characters in one text.
inline constexpr std::size_t max_text_length = 32767;

// The largest range the host turns into an xltypeMulti: two whole columns, as a
// composition of names and percentages may be given.
inline constexpr long long max_multi_cells = 2LL * 1048576;

// A counted text (count, characters, terminating zero), cut to max_text_length.
char16_t* store_text(RecordStorage& storage, std::u16string_view text);

// `record` set to the value: numbers, texts, booleans, errors; empty becomes xltypeNil.
void set_value_record(XLOPER12& record, const Value& value, RecordStorage& storage);
// An rows x columns xltypeMulti of `cells` (row by row); empty cells become xltypeNil.
void set_multi_record(XLOPER12& record, const std::vector<Value>& cells, int rows, int columns,
                      RecordStorage& storage);
// An xltypeSRef of the range, 0-based as Excel passes it.
void set_reference_record(XLOPER12& record, const CellRange& range);
void set_missing_record(XLOPER12& record);
// An xltypeRef of the areas on the sheet with id `sheet`, as Excel passes a reference
// to another sheet or a union of areas.
void set_sheet_reference_record(XLOPER12& record, std::uintptr_t sheet, const std::vector<CellRange>& areas,
                                RecordStorage& storage);
// The areas of an xltypeRef, 1-based; nothing for another record, or one whose areas
// lie outside the sheet.
std::optional<std::vector<CellRange>> sheet_reference_areas(const XLOPER12& record);

// The values of a range, row by row, the empty cells included.
std::vector<Value> range_values(const Sheet& sheet, const CellRange& range);
long long cell_count(const CellRange& range);

// The value of a record returned by or passed from the add-in, flags ignored:
// xltypeInt as a number, xltypeNil and xltypeMissing as empty, an xltypeMulti by its
// top-left cell. A record of another type, a reference or a null text gives nothing.
std::optional<Value> record_value(const XLOPER12& record);

// The type code without the ownership flags.
inline std::uint32_t base_type(const XLOPER12& record) { return record.xltype & ~(xlbitXLFree | xlbitDLLFree); }

// The records of one worksheet-function call; they stay put until the call is over.
struct ArgumentRecords {
    std::deque<XLOPER12> records;
    RecordStorage storage;
};
XLOPER12* new_record(ArgumentRecords& arguments);
