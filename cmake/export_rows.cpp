// Read by cmake/exports.cmake through the preprocessor: one line per family of
// worksheet functions with its argument letters, and one per function.
#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) kalvora_family family arguments
#define WORKSHEET_FUNCTION(name, family, help) kalvora_function name family
#include "resources/worksheet_functions.inc"
