/*
 * Turns the host's values and cell ranges into XLOPER12 records and reads such records back. The
 * set_ functions overwrite the whole record they are given; the texts, arrays and area blocks it
 * points at go into a RecordStorage, which must live as long as the record is in use. Records
 * count rows and columns from 0 and the host from 1, so each crossing shifts by one. Reading
 * ignores the ownership flags and copies what it finds, so a result does not depend on its record
 * afterwards.
 */
#include "host/records.h"

#include <algorithm>
#include <cstddef>

char16_t* store_text(RecordStorage& storage, std::u16string_view text) {
    const std::size_t length = std::min(text.size(), max_text_length);
    // Two units more than the text: the count in front and the zero behind. "abc" takes five: 3,
    // a, b, c, 0.
    auto counted = std::make_unique<char16_t[]>(length + 2);
    counted[0] = static_cast<char16_t>(length);
    std::copy_n(text.begin(), length, counted.get() + 1);
    counted[length + 1] = 0;
    storage.texts.push_back(std::move(counted));
    // The vector may move its unique_ptrs as it grows, but not the arrays they own, so pointers
    // handed out earlier stay good.
    return storage.texts.back().get();
}

void set_value_record(XLOPER12& record, const Value& value, RecordStorage& storage) {
    record = XLOPER12{};
    switch (value.kind) {
    case ValueKind::empty:
        record.xltype = xltypeNil;
        break;
    case ValueKind::number:
        record.xltype = xltypeNum;
        record.val.num = value.number;
        break;
    case ValueKind::text:
        record.xltype = xltypeStr;
        record.val.str = store_text(storage, value.text);
        break;
    case ValueKind::boolean:
        record.xltype = xltypeBool;
        // A boolean keeps its truth in `number`; the record gets exactly 0 or 1.
        record.val.xbool = value.number != 0 ? 1 : 0;
        break;
    case ValueKind::error:
        record.xltype = xltypeErr;
        record.val.err = value.error;
        break;
    }
}

// The caller passes exactly rows * columns cells: the array is sized by `cells`, while whoever
// reads the record goes by rows and columns. Texts among the cells land in the same storage as the
// array, so both live equally long.
void set_multi_record(XLOPER12& record, const std::vector<Value>& cells, int rows, int columns,
                      RecordStorage& storage) {
    auto array = std::make_unique<XLOPER12[]>(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        set_value_record(array[i], cells[i], storage);
    }
    record = XLOPER12{};
    record.xltype = xltypeMulti;
    // Taken before the move below, which leaves `array` null; the memory itself stays where it is.
    record.val.array.lparray = array.get();
    record.val.array.rows = rows;
    record.val.array.columns = columns;
    storage.arrays.push_back(std::move(array));
}

// The corners must be in order. B7:C9 becomes rows 6 to 8 and columns 1 to 2.
void set_reference_record(XLOPER12& record, const CellRange& range) {
    record = XLOPER12{};
    record.xltype = xltypeSRef;
    record.val.sref.count = 1;
    record.val.sref.ref.rwFirst = range.first.row - 1;
    record.val.sref.ref.rwLast = range.last.row - 1;
    record.val.sref.ref.colFirst = range.first.column - 1;
    record.val.sref.ref.colLast = range.last.column - 1;
}

void set_sheet_reference_record(XLOPER12& record, std::uintptr_t sheet, const std::vector<CellRange>& areas,
                                RecordStorage& storage) {
    // The count, then the rectangles: 32-bit words throughout, as the record lays them out.
    static_assert(offsetof(XLMREF12, reftbl) == sizeof(std::uint32_t) && sizeof(XLREF12) == 4 * sizeof(std::uint32_t));
    // One word for the count and four for each rectangle, so two areas take 9 words, 36 bytes. The
    // words start as zero, which also covers the half of the first word that the 16-bit count
    // leaves unwritten.
    auto block = std::make_unique<std::uint32_t[]>(1 + 4 * areas.size());
    auto* mref = reinterpret_cast<XLMREF12*>(block.get());
    mref->count = static_cast<std::uint16_t>(areas.size());
    XLREF12* rectangles = mref->reftbl;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        rectangles[i] = XLREF12{areas[i].first.row - 1, areas[i].last.row - 1, areas[i].first.column - 1,
                                areas[i].last.column - 1};
    }
    record = XLOPER12{};
    record.xltype = xltypeRef;
    record.val.mref.lpmref = mref;
    record.val.mref.idSheet = sheet;
    storage.areas.push_back(std::move(block));
}

std::optional<std::vector<CellRange>> sheet_reference_areas(const XLOPER12& record) {
    if (base_type(record) != xltypeRef || record.val.mref.lpmref == nullptr) {
        return std::nullopt;
    }
    const XLMREF12& mref = *record.val.mref.lpmref;
    const XLREF12* rectangles = mref.reftbl;
    std::vector<CellRange> areas;
    for (std::uint16_t i = 0; i < mref.count; ++i) {
        const XLREF12& r = rectangles[i];
        // The limits are 0-based here, so 1048575 is the last valid row. One bad rectangle refuses
        // the whole reference, while a count of 0 gives an empty list rather than nothing.
        if (r.rwFirst < 0 || r.rwFirst > r.rwLast || r.rwLast >= max_rows || r.colFirst < 0 ||
            r.colFirst > r.colLast || r.colLast >= max_columns) {
            return std::nullopt;
        }
        areas.push_back(CellRange{{r.rwFirst + 1, r.colFirst + 1}, {r.rwLast + 1, r.colLast + 1}});
    }
    return areas;
}

void set_missing_record(XLOPER12& record) {
    record = XLOPER12{};
    record.xltype = xltypeMissing;
}

long long cell_count(const CellRange& range) {
    // The cast makes the product 64-bit: a whole sheet has 17179869184 cells, more than an int
    // holds.
    return static_cast<long long>(range.last.row - range.first.row + 1) * (range.last.column - range.first.column + 1);
}

std::vector<Value> range_values(const Sheet& sheet, const CellRange& range) {
    const int columns = range.last.column - range.first.column + 1;
    std::vector<Value> cells(static_cast<std::size_t>(cell_count(range)));
    // Walk the stored cells rather than every position: ranges are mostly empty.
    for (auto it = sheet.cells.lower_bound(range.first); it != sheet.cells.end() && it->first.row <= range.last.row;
         ++it) {
        if (contains(range, it->first)) {
            // Row by row: in B2:C3 the cell C3 gets (3 - 2) * 2 + (3 - 2) = 3, the last of four.
            const auto index = static_cast<std::size_t>(it->first.row - range.first.row) * columns +
                               (it->first.column - range.first.column);
            cells[index] = it->second.value;
        }
    }
    return cells;
}

std::optional<Value> record_value(const XLOPER12& record) {
    switch (base_type(record)) {
    case xltypeNum:
        return number_value(record.val.num);
    case xltypeInt:
        return number_value(record.val.w);
    case xltypeBool:
        return boolean_value(record.val.xbool != 0);
    case xltypeErr:
        return error_value(record.val.err);
    case xltypeNil:
    case xltypeMissing:
        return Value{};
    case xltypeStr: {
        const char16_t* counted = record.val.str;
        if (counted == nullptr) {
            return std::nullopt;
        }
        // The length comes from the count, not from the closing zero, so a text may hold zeros
        // inside.
        return text_value(std::u16string(counted + 1, static_cast<std::uint16_t>(counted[0])));
    }
    case xltypeMulti: {
        const auto& array = record.val.array;
        if (array.rows < 1 || array.columns < 1 || array.lparray == nullptr) {
            return Value{};
        }
        const XLOPER12& first = array.lparray[0];
        // An array within an array is refused, so the recursion goes no deeper than one step.
        return base_type(first) == xltypeMulti ? std::nullopt : record_value(first);
    }
    default:
        return std::nullopt;
    }
}

XLOPER12* new_record(ArgumentRecords& arguments) {
    // A deque keeps its elements in place when it grows at the end, so pointers to earlier records
    // of the call stay valid.
    arguments.records.emplace_back();
    return &arguments.records.back();
}
