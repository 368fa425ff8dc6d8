// The water worksheet functions as the add-in exports them: C linkage and Excel's calling
// convention around the core's C++ functions, one thin wrapper per row of the table. On
// 64-bit the wrapper is a single jump to the core; 32-bit stdcall re-pushes the doubles.
#include "addin/worksheet_functions.h"
#include "water/worksheet_functions.h"

// Each water family's parameters and the call that forwards them.
#define WATER_EXPORT_water_pt(f) (double a, double b) { return f(a, b); }
#define WATER_EXPORT_water_ph(f) (double a, double b) { return f(a, b); }
#define WATER_EXPORT_water_ps(f) (double a, double b) { return f(a, b); }
#define WATER_EXPORT_water_px(f) (double a, double b) { return f(a, b); }
#define WATER_EXPORT_water_p(f) (double a) { return f(a); }
#define WATER_EXPORT_water_t(f) (double a) { return f(a); }

namespace water_exports {
#define WATER_FUNCTION(name, family, help) XLL_EXPORT double XLL_CALL name WATER_EXPORT_##family(water::name)
#include "resources/worksheet_functions.inc"
}  // namespace water_exports
