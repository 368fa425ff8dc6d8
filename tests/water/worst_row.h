// One checker for tables of expected values: it runs every row, finds the row with the
// largest relative error and fails with that row named.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <span>
#include <sstream>
#include <string>

namespace water::test {

// |got - want| / max(|want|, floor); floor keeps values near a zero crossing from
// turning rounding noise into a large relative error. NaN counts as infinitely wrong.
inline double relative_error(double got, double want, double floor = 0.0) {
  const double e = std::fabs(got - want) / std::fmax(std::fabs(want), floor);
  return std::isnan(e) ? INFINITY : e;
}

// A published value of a function of one or two arguments.
struct Published {
  const char* what;
  double (*f)(double, double);
  double x, y, expected;
};

struct Published1 {
  const char* what;
  double (*f)(double);
  double x, expected;
};

inline double value_of(const Published& r) { return r.f(r.x, r.y); }
inline double value_of(const Published1& r) { return r.f(r.x); }

inline std::string describe(const Published& r, double got) {
  std::ostringstream s;
  s.precision(17);
  s << r.what << "(" << r.x << ", " << r.y << ") = " << got << ", expected " << r.expected;
  return s.str();
}

inline std::string describe(const Published1& r, double got) {
  std::ostringstream s;
  s.precision(17);
  s << r.what << "(" << r.x << ") = " << got << ", expected " << r.expected;
  return s.str();
}

template <class Row>
void expect_rows(std::span<const Row> rows, double tolerance) {
  double worst = -1.0;
  std::string which;
  for (const Row& r : rows) {
    const double got = value_of(r);
    const double e = relative_error(got, r.expected);
    if (e > worst) {
      worst = e;
      which = describe(r, got);
    }
  }
  EXPECT_LE(worst, tolerance) << "worst of " << rows.size() << " rows: " << which;
}

}  // namespace water::test
