// The rows of resources/worksheet_functions.inc as data: each family's argument names and
// helps as message ids, each function's name, subsystem and help.
#include "function_table.h"

#include "resources/message_ids.h"

namespace kalvora_python {

namespace {

#define KALVORA_UNPARENTHESISE(...) __VA_ARGS__

namespace family_helps {
using namespace message;
#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) \
    constexpr int family[] = {KALVORA_UNPARENTHESISE argument_helps};
#include "resources/worksheet_functions.inc"
}  // namespace family_helps

namespace families {
#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) \
    constexpr Family family{#family, message::argument_names, family_helps::family};
#include "resources/worksheet_functions.inc"
}  // namespace families

constexpr FunctionRow rows[] = {
#define WATER_FUNCTION(name, family, help) {#name, Subsystem::water, &families::family, message::help},
#define GAS_FUNCTION(name, family, help) {#name, Subsystem::gas, &families::family, message::help},
#define MEDIUM_FUNCTION(name, family, help) {#name, Subsystem::medium, &families::family, message::help},
#include "resources/worksheet_functions.inc"
};

}  // namespace

std::span<const FunctionRow> function_rows() { return rows; }

}  // namespace kalvora_python
