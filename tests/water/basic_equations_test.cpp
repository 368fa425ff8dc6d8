/*
 * Checks the equations for volume, enthalpy, entropy and the two heat capacities in regions 1, 2
 * and 5, as functions of pressure and temperature. A few published values come first, then whole
 * grids of reference states, where a table of function pointers lets one loop cover each property
 * in each region. A last test calls an equation outside its region and expects a finite,
 * repeatable answer.
 */
#include "water/basic_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/water/reference/if97_reference.h"
#include "tests/water/worst_row.h"

namespace water {
namespace {

using test::Published;
using test::expect_rows;
using test::relative_error;

// Verification values of IAPWS-IF97 (Tables 5, 15, 42), nine significant digits; the cv
// values are those of the same formulas.
constexpr Published published[] = {
    {"region1_v_pt", region1_v_pt, 3, 300, 0.100215168e-2},
    {"region1_h_pt", region1_h_pt, 3, 300, 115.331273},
    {"region1_s_pt", region1_s_pt, 3, 300, 0.392294792},
    {"region1_cp_pt", region1_cp_pt, 3, 300, 4.17301218},
    {"region1_cv_pt", region1_cv_pt, 3, 300, 4.12120160},
    {"region1_h_pt", region1_h_pt, 80, 300, 184.142828},
    {"region1_h_pt", region1_h_pt, 3, 500, 975.542239},
    {"region1_cv_pt", region1_cv_pt, 3, 500, 3.22139223},
    {"region2_v_pt", region2_v_pt, 0.0035, 300, 39.4913866},
    {"region2_h_pt", region2_h_pt, 0.0035, 300, 2549.91145},
    {"region2_s_pt", region2_s_pt, 0.0035, 700, 10.1749996},
    {"region2_cp_pt", region2_cp_pt, 30, 700, 10.3505092},
    {"region2_cv_pt", region2_cv_pt, 30, 700, 2.97553837},
    {"region5_v_pt", region5_v_pt, 0.5, 1500, 1.38455090},
    {"region5_cv_pt", region5_cv_pt, 0.5, 1500, 2.15337784},
    {"region5_h_pt", region5_h_pt, 30, 1500, 5167.23514},
    {"region5_s_pt", region5_s_pt, 30, 2000, 8.53640523},
    {"region5_cp_pt", region5_cp_pt, 30, 2000, 2.88569882},
};

TEST(BasicEquations, ReproduceThePublishedValues) {
  // Half a unit of the ninth significant digit is at most 5e-9 of the value, the worst case being
  // a number that starts with 1.00.
  expect_rows<Published>(published, 5e-9);
}

// The same states from an independent implementation, over grids that span each
// region's range of validity and the saturation line.
struct Property {
  const char* name;
  double (*region1)(double, double);
  double (*region2)(double, double);
  double (*region5)(double, double);
  // Pointer to the member of a reference state that holds this property, so st.*field reads the
  // value to compare with.
  double reference::ReferenceState::*field;
};

// All the functions share one signature and all the fields one type, so the compiler accepts a row
// that mixes two properties; each row has to name the same one throughout.
constexpr Property properties[] = {
    {"v", region1_v_pt, region2_v_pt, region5_v_pt, &reference::ReferenceState::v},
    {"h", region1_h_pt, region2_h_pt, region5_h_pt, &reference::ReferenceState::h},
    {"s", region1_s_pt, region2_s_pt, region5_s_pt, &reference::ReferenceState::s},
    {"cp", region1_cp_pt, region2_cp_pt, region5_cp_pt, &reference::ReferenceState::cp},
    {"cv", region1_cv_pt, region2_cv_pt, region5_cv_pt, &reference::ReferenceState::cv},
};

// Taking the states as a reference to an array lets N be deduced, so grids of different lengths
// need no size argument.
template <std::size_t N>
void expect_agreement(const char* region, const reference::ReferenceState (&states)[N],
                      int which_region) {
  for (const Property& prop : properties) {
    // Any number other than 1 or 2 selects the region 5 function.
    double (*f)(double, double) =
        which_region == 1 ? prop.region1 : which_region == 2 ? prop.region2 : prop.region5;
    // Starts below zero so that an error of exactly 0 still counts as larger and sets the state to
    // report.
    double worst = -1.0;
    const reference::ReferenceState* at = nullptr;
    for (const auto& st : states) {
      const double e = relative_error(f(st.p, st.T), st.*prop.field);
      if (e > worst) {
        worst = e;
        at = &st;
      }
    }
    // One expectation per property, made after the loop, reports the worst state alone instead of
    // a failure for each row of the grid.
    EXPECT_LT(worst, 1e-9) << region << " " << prop.name << ", worst at p = " << at->p
                           << " MPa, T = " << at->T << " K";
  }
}

TEST(BasicEquations, AgreeWithAnIndependentImplementation) {
  expect_agreement("region 1", reference::region1_states, 1);
  expect_agreement("region 2", reference::region2_states, 2);
  expect_agreement("region 5", reference::region5_states, 5);
  // Saturated states lie on the edge between liquid and vapour, so the liquid is computed with the
  // region 1 equations and the vapour with those of region 2.
  expect_agreement("saturated liquid", reference::saturated_liquid_states, 1);
  expect_agreement("saturated vapour", reference::saturated_vapour_states, 2);
}

// Outside its region an equation still answers, the same way every time.
TEST(BasicEquations, ExtrapolateOutsideTheirRegionWithoutError) {
  // At 3 MPa water has long boiled at 700 K, so this point is far outside the liquid region.
  const double h = region1_h_pt(3, 700);
  EXPECT_TRUE(std::isfinite(h));
  // Compared without a tolerance: a second call with the same arguments has to give the same
  // number.
  EXPECT_EQ(h, region1_h_pt(3, 700));
}

}  // namespace
}  // namespace water
