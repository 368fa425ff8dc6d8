// The built add-in exports every water worksheet function under its name, and the name
// leads to that function: called through the library it answers what the linked function
// answers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "tests/water/worksheet_table.h"

namespace water {
namespace {

TEST(Exports, EveryWaterFunctionUnderItsName)
{
    void* library = dlopen(KALVORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const auto& f : test::worksheet_functions) {
        const std::string name(f.name);
        void* symbol = dlsym(library, name.c_str());
        ASSERT_NE(symbol, nullptr) << name << " is not exported";
        const test::Arguments a = test::valid_arguments(f);
        const test::WorksheetFunction exported{
            f.name, f.one ? reinterpret_cast<double (*)(double)>(symbol) : nullptr,
            f.two ? reinterpret_cast<double (*)(double, double)>(symbol) : nullptr};
        EXPECT_EQ(std::bit_cast<std::uint64_t>(test::call(exported, a)),
                  std::bit_cast<std::uint64_t>(test::call(f, a)))
            << name;
    }
    dlclose(library);
}

}  // namespace
}  // namespace water
