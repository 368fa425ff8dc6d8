// The fast term sums against the plain ones (every term with the general power
// function), over dense grids of the reduced variables of every table, for every set
// of derivatives the equations ask for.
#include "water/term_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "tests/water/reference_sums.h"
#include "water/tables/if97_coefficients.h"
#include "water/tables/region3_backward_coefficients.h"

namespace water {
namespace {

using test::ReferenceSum;
using test::reference_sum;

struct Range {
  double lo, hi;
  double at(int k, int n) const { return lo + (hi - lo) * k / (n - 1); }
};

constexpr int grid = 97;

// Relative 1e-14. Where the terms cancel (near a zero crossing of the sum) rounding
// errors scale with the terms, not with their sum: there the bound is 1e-14 of the sum
// of their magnitudes, which either evaluation can only meet, not beat.
struct Worst {
  double error = 0.0;
  std::string where;

  void record(double fast, const ReferenceSum& ref, const char* name, Derivative d, double x, double y) {
    double e = std::fabs(fast - ref.value) / std::fmax(std::fabs(ref.value), ref.magnitude);
    if (std::isnan(e)) e = INFINITY;
    if (e > error) {
      error = e;
      std::ostringstream s;
      s.precision(17);
      s << name << " d(" << d.x << "," << d.y << ") at x = " << x << ", y = " << y << ": " << fast
        << " against " << ref.value;
      where = s.str();
    }
  }
};

template <TermTable table, Derivative... d>
void check(const char* name, Range x, Range y) {
  constexpr Derivative orders[] = {d...};
  Worst worst;
  for (int i = 0; i < grid; ++i) {
    for (int j = 0; j < grid; ++j) {
      const double xv = x.at(i, grid), yv = y.at(j, grid);
      const auto fast = term_sums<table, d...>(xv, yv);
      for (std::size_t m = 0; m < fast.size(); ++m)
        worst.record(fast[m], reference_sum(table, orders[m], xv, yv), name, orders[m], xv, yv);
    }
  }
  EXPECT_LE(worst.error, 1e-14) << "worst: " << worst.where;
}

template <IdealTable table, int d>
void check_ideal(const char* name, Range tau) {
  Worst worst;
  for (int i = 0; i < grid * grid; ++i) {
    const double t = tau.at(i, grid * grid);
    worst.record(ideal_sum<table, d>(t), reference_sum(table, d, t), name, {0, d}, 0.0, t);
  }
  EXPECT_LE(worst.error, 1e-14) << "worst: " << worst.where;
}

// The sets of derivatives that v, h, s, cp and cv take.
template <TermTable table>
void check_gibbs_or_helmholtz(const char* name, Range x, Range y) {
  check<table, Derivative{1, 0}>(name, x, y);
  check<table, Derivative{0, 1}>(name, x, y);
  check<table, Derivative{0, 0}, Derivative{0, 1}>(name, x, y);
  check<table, Derivative{1, 0}, Derivative{0, 1}>(name, x, y);
  check<table, Derivative{0, 2}>(name, x, y);
  check<table, Derivative{1, 0}, Derivative{2, 0}, Derivative{0, 2}, Derivative{1, 1}>(name, x, y);
}

// Region 1: 7.1 - pi for 0 to 100 MPa, tau - 1.222 for 273.15 K to 1073.15 K.
TEST(TermSums, Region1AgreesWithThePlainSum) {
  check_gibbs_or_helmholtz<terms_of(region1_terms)>("region 1", {1.05, 7.1}, {0.0695, 3.85});
}

// Region 2 residual: pi to 100 MPa, tau - 0.5 for 273.15 K to 1073.15 K; ideal part tau.
TEST(TermSums, Region2AgreesWithThePlainSum) {
  check_gibbs_or_helmholtz<terms_of(region2_residual_terms)>("region 2", {6e-4, 100}, {0.003, 1.48});
  constexpr IdealTable ideal = terms_of(region2_ideal_terms);
  check_ideal<ideal, 0>("region 2 ideal", {0.5, 1.98});
  check_ideal<ideal, 1>("region 2 ideal", {0.5, 1.98});
  check_ideal<ideal, 2>("region 2 ideal", {0.5, 1.98});
}

// Region 5: pi to 50 MPa, tau for 1073.15 K to 2273.15 K.
TEST(TermSums, Region5AgreesWithThePlainSum) {
  check_gibbs_or_helmholtz<terms_of(region5_residual_terms)>("region 5", {6e-4, 50}, {0.43, 0.94});
  constexpr IdealTable ideal = terms_of(region5_ideal_terms);
  check_ideal<ideal, 0>("region 5 ideal", {0.43, 0.94});
  check_ideal<ideal, 1>("region 5 ideal", {0.43, 0.94});
  check_ideal<ideal, 2>("region 5 ideal", {0.43, 0.94});
}

// Region 3: delta for 50 to 800 kg/m3, tau for 623.15 K to 1073.15 K.
TEST(TermSums, Region3AgreesWithThePlainSum) {
  check_gibbs_or_helmholtz<terms_of(region3_terms)>("region 3", {0.15, 2.5}, {0.6, 1.04});
}

// The backward equations over their reduced variables, with some room on every side.
TEST(TermSums, BackwardEquationsAgreeWithThePlainSum) {
  check<terms_of(region1_t_ph_terms), Derivative{}>("T1(p,h)", {6e-4, 100}, {0.99, 1.7});
  check<terms_of(region1_t_ps_terms), Derivative{}>("T1(p,s)", {6e-4, 100}, {1.99, 6});
  check<terms_of(region2a_t_ph_terms), Derivative{}>("T2a(p,h)", {6e-4, 4.1}, {-0.85, 0.05});
  check<terms_of(region2b_t_ph_terms), Derivative{}>("T2b(p,h)", {1.9, 98}, {-1.25, -0.45});
  check<terms_of(region2c_t_ph_terms), Derivative{}>("T2c(p,h)", {28.9, 125}, {-0.6, 0.05});
  check<terms_of(region2a_t_ps_terms), Derivative{}>("T2a(p,s)", {6e-4, 4.1}, {1, 4});
  check<terms_of(region2b_t_ps_terms), Derivative{}>("T2b(p,s)", {3.9, 100}, {-1.75, 2.6});
  check<terms_of(region2c_t_ps_terms), Derivative{}>("T2c(p,s)", {3.9, 100}, {-0.05, 0.3});
  check<terms_of(region3a_t_ph_terms), Derivative{}>("T3a(p,h)", {0.4, 1.24}, {0.03, 0.52});
  check<terms_of(region3b_t_ph_terms), Derivative{}>("T3b(p,h)", {0.46, 1.3}, {-0.08, 0.28});
  check<terms_of(region3a_v_ph_terms), Derivative{}>("v3a(p,h)", {0.29, 1.13}, {-0.02, 0.52});
  check<terms_of(region3b_v_ph_terms), Derivative{}>("v3b(p,h)", {0.23, 1.07}, {-0.08, 0.28});
  check<terms_of(region3a_t_ps_terms), Derivative{}>("T3a(p,s)", {0.4, 1.24}, {0.02, 0.35});
  check<terms_of(region3b_t_ps_terms), Derivative{}>("T3b(p,s)", {0.92, 1.76}, {-0.03, 0.19});
  check<terms_of(region3a_v_ps_terms), Derivative{}>("v3a(p,s)", {0.35, 1.19}, {-0.03, 0.29});
  check<terms_of(region3b_v_ps_terms), Derivative{}>("v3b(p,s)", {0.46, 1.3}, {-0.03, 0.19});
  check<terms_of(p3sat_h_terms), Derivative{}>("p3sat(h)", {-0.41, 0.03}, {0.0, 0.44});
  check<terms_of(p3sat_s_terms), Derivative{}>("p3sat(s)", {-0.35, -0.06}, {-0.01, 0.27});
}

// The sums folded in x first, then added up in y (the form of T3 along an isobar).
template <TermTable table>
void check_folded(const char* name, Range x, Range y) {
  Worst worst;
  for (int i = 0; i < grid; ++i) {
    const double xv = x.at(i, grid);
    const auto folded = fold_x<table>(xv);
    for (int j = 0; j < grid; ++j) {
      const double yv = y.at(j, grid);
      worst.record(sum_in_y<table>(folded, yv), reference_sum(table, {}, xv, yv), name, {}, xv, yv);
    }
  }
  EXPECT_LE(worst.error, 1e-14) << "worst: " << worst.where;
}

TEST(TermSums, FoldedSumsAgreeWithThePlainSum) {
  check_folded<terms_of(region3a_t_ph_terms)>("T3a(p,h)", {0.4, 1.24}, {0.03, 0.52});
  check_folded<terms_of(region3b_t_ph_terms)>("T3b(p,h)", {0.46, 1.3}, {-0.08, 0.28});
}

// Zero, infinite and NaN variables reach the sums only from outside every region; they
// give what the plain sum gives, without a trap.
TEST(TermSums, NonFiniteVariablesGiveNonFiniteSums) {
  constexpr TermTable t = terms_of(region2_residual_terms);
  EXPECT_TRUE(std::isnan(term_sum<t>(std::nan(""), 0.5)));
  EXPECT_TRUE(std::isnan(term_sum<t>(1.0, std::nan(""))));
  EXPECT_FALSE(std::isfinite(term_sum<t>(INFINITY, 0.5)));
  EXPECT_FALSE(std::isfinite(term_sum<terms_of(region1_terms)>(1.0, 0.0)));
}

}  // namespace
}  // namespace water
