// The add-in loaded by the host's core, as Excel loads it: formulas calculated in a
// chosen cell of a chosen sheet while the object model offers the workbooks, and at
// the end every record and every automation object given back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/automation.h"
#include "host/evaluate.h"

namespace medium_test {

// The scratch paths of the tests are ASCII.
inline std::string ascii(const std::u16string& text) { return {text.begin(), text.end()}; }

struct HostTest : testing::Test {
    Host host;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_addin(host, KALVORA_ADDIN, error)) << error;
        auto_open(host);
    }
    void TearDown() override {
        unload_addin(host);
        EXPECT_TRUE(records_balanced(host.stats));
        EXPECT_EQ(host.stats.foreign_frees, 0);
        EXPECT_EQ(automation_stats().live_objects, 0);
    }

    // `formula` as if entered in `at` of `sheet`, with the object model offered by
    // `routes` (none: Excel out of reach). `puts` limits the cells that can be set.
    Value calculate(Workspace& workspace, Sheet& sheet, const std::string& formula, std::optional<CellAddress> at,
                    std::optional<AutomationRoutes> routes = AutomationRoutes::both, long puts = -1) {
        if (routes) {
            start_automation(workspace, *routes);
            limit_automation_puts(puts);
        }
        const Evaluation e = evaluate_formula(host, sheet, formula, at);
        if (routes) {
            stop_automation();
        }
        return e.value;
    }
};

}  // namespace medium_test
