// The host's core playing Excel for the add-in code linked into this test program: the
// program is the add-in (its exports are the procedures the host finds), and every
// call back reaches the host's MdCallBack12, which the program exports.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/host.h"

inline constexpr char16_t test_addin_path[] = u"C:\\Add-ins\\Kalvora64.xll";

// A host answering this program's calls, with a sheet that references read from; it
// keeps a copy of every call. After each test it checks that every record the host
// filled in was released.
class InProcessExcel : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_program_as_addin(host, test_addin_path, error)) << error;
        host.sheet = &sheet;
        host.controls.keep_calls = true;
    }
    void TearDown() override {
        EXPECT_EQ(host.stats.host_records_filled, host.stats.host_records_freed) << "a record the host filled in was not freed";
        EXPECT_EQ(host.stats.host_blocks_live, 0);
    }

    std::vector<CallbackCall> calls_of(int function) const { return ::calls_of(host.controls, function); }

    Host host;
    Sheet sheet;
};

// Records as Excel passes them in; texts and arrays live in `storage`.
inline XLOPER12 value_record(const Value& value, RecordStorage& storage) {
    XLOPER12 record{};
    set_value_record(record, value, storage);
    return record;
}

inline XLOPER12 number_record(double x) {
    RecordStorage none;
    return value_record(number_value(x), none);
}

inline XLOPER12 integer_record(std::int32_t w) {
    XLOPER12 record{};
    record.xltype = xltypeInt;
    record.val.w = w;
    return record;
}

inline XLOPER12 missing_record() {
    XLOPER12 record{};
    set_missing_record(record);
    return record;
}

// A reference to A1-style cells, e.g. reference_record("A4:B5").
inline XLOPER12 reference_record(std::string_view range) {
    XLOPER12 record{};
    set_reference_record(record, *parse_cell_range(range));
    return record;
}
