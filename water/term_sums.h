// The one place where the term sums of the water equations are evaluated:
// sum n * x^I * y^J over a published table and its partial derivatives, the
// one-variable ideal-gas sums, and the backward-equation family built on them.
//
// The value is that of the sum with every power taken on its own; the arithmetic is
// arranged for speed. From the table and the requested derivatives the compiler works
// out, once, which powers of x and of y occur and a short chain of multiplications that
// yields each of them from powers already at hand (x^21 = x^16 * x^5, x^-3 = x^-2 * x^-1,
// the quarter powers from square roots). At run time each call computes those powers
// once and then adds n * [I]_dx * [J]_dy * x^(I - dx) * y^(J - dy) term by term in the
// published order, every derivative sharing the same powers. Nothing is kept between
// calls.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "water/tables/rows.h"

namespace water {

// A published table as a template argument: its rows and their count.
struct TermTable {
  const IJn* rows;
  std::size_t size;
};

// The rows n * tau^J of an ideal-gas part.
struct IdealTable {
  const Jn* rows;
  std::size_t size;
};

template <std::size_t N>
constexpr TermTable terms_of(const IJn (&rows)[N]) {
  return {rows, N};
}

template <std::size_t N>
constexpr IdealTable terms_of(const Jn (&rows)[N]) {
  return {rows, N};
}

// Order of a partial derivative: d^(x + y) / dx^x dy^y.
struct Derivative {
  int x = 0;
  int y = 0;
};

// k (k - 1) ... (k - d + 1): the factor that d differentiations bring down from x^k.
constexpr double falling_factorial(double k, int d) {
  double f = 1.0;
  for (int i = 0; i < d; ++i) f *= k - i;
  return f;
}

namespace term_sums_detail {

inline constexpr int max_powers = 96;
inline constexpr int max_entries = 192;

// How one power is obtained: the variable itself, the square root of an earlier power,
// the reciprocal of an earlier power, or the product of two earlier ones.
enum class Step { variable, root, reciprocal, product };

struct Power {
  int exponent;  // in units of 1/unit of its ladder
  Step step;
  int a, b;  // the earlier powers used
};

// The powers of one variable that a sum needs. Exponents are held as integers in units
// of 1/unit: unit 1 for integer exponents, 4 for the quarter steps.
struct Ladder {
  int unit = 1;
  int size = 0;
  Power powers[max_powers]{};

  constexpr int find(int e) const {
    for (int k = 0; k < size; ++k)
      if (powers[k].exponent == e) return k;
    return -1;
  }

  constexpr int add(Power p) {
    if (size == max_powers) throw "too many powers for one ladder";
    powers[size] = p;
    return size++;
  }

  // The slot of x^(e / unit), adding what is missing; -1 for the exponent 0.
  constexpr int ensure(int e) {
    if (e == 0) return -1;
    if (const int k = find(e); k >= 0) return k;
    if (e == unit) return add({e, Step::variable, 0, 0});
    if (e > 0 && e < unit && unit % e == 0) {  // x^(1/2) and x^(1/4) by square roots
      const int a = ensure(2 * e);
      return add({e, Step::root, a, 0});
    }
    if (e == -1) {
      const int a = ensure(1);
      return add({e, Step::reciprocal, a, 0});
    }
    const int sign = e > 0 ? 1 : -1;
    for (int k = 0; k < size; ++k) {  // one product of two powers at hand
      const int rest = e - powers[k].exponent;
      if (rest * sign > 0 && find(rest) >= 0) return add({e, Step::product, k, find(rest)});
    }
    if (e % 2 == 0) {
      const int half = ensure(e / 2);
      return add({e, Step::product, half, half});
    }
    const int a = ensure(e - sign);
    const int b = ensure(sign);
    return add({e, Step::product, a, b});
  }
};

// One term of one of the requested sums.
struct Entry {
  double c;  // n * [I]_dx * [J]_dy
  int sum;   // which derivative it belongs to
  int x, y;  // its powers in the ladders, -1 for the exponent 0
};

struct Plan {
  Ladder x, y;
  int size = 0;
  Entry entries[max_entries]{};
};

constexpr double row_i(const TermTable& t, std::size_t k) { return t.rows[k].I; }
constexpr double row_j(const TermTable& t, std::size_t k) { return t.rows[k].J; }
constexpr double row_n(const TermTable& t, std::size_t k) { return t.rows[k].n; }
constexpr double row_i(const IdealTable&, std::size_t) { return 0.0; }
constexpr double row_j(const IdealTable& t, std::size_t k) { return t.rows[k].J; }
constexpr double row_n(const IdealTable& t, std::size_t k) { return t.rows[k].n; }

// The smallest unit in which every exponent of a column is an integer.
template <class Table>
constexpr int unit_of(const Table& t, double (*column)(const Table&, std::size_t)) {
  for (int unit : {1, 2, 4}) {
    bool whole = true;
    for (std::size_t k = 0; k < t.size; ++k) {
      const double e = column(t, k) * unit;
      whole = whole && e == static_cast<double>(static_cast<int>(e));
    }
    if (whole) return unit;
  }
  throw "exponents finer than a quarter";
}

constexpr int units(double exponent, int unit) { return static_cast<int>(exponent * unit); }

// Adds the powers listed to a ladder by increasing magnitude, so that each finds the
// smaller ones it is built from already at hand.
constexpr void build(Ladder& ladder, int* exponents, int count) {
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0; --j) {
      const int a = exponents[j - 1], b = exponents[j];
      if (a * a < b * b || (a * a == b * b && a >= b)) break;
      exponents[j - 1] = b;
      exponents[j] = a;
    }
  }
  for (int i = 0; i < count; ++i) ladder.ensure(exponents[i]);
}

template <class Table, std::size_t M>
constexpr Plan make_plan(const Table& t, const std::array<Derivative, M>& derivatives) {
  Plan plan;
  plan.x.unit = unit_of<Table>(t, row_i);
  plan.y.unit = unit_of<Table>(t, row_j);
  int ex[max_entries]{}, ey[max_entries]{};
  int count = 0;
  for (const Derivative& d : derivatives) {
    for (std::size_t k = 0; k < t.size; ++k) {
      if (falling_factorial(row_i(t, k), d.x) * falling_factorial(row_j(t, k), d.y) == 0.0) continue;
      if (count == max_entries) throw "too many terms for one plan";
      ex[count] = units(row_i(t, k) - d.x, plan.x.unit);
      ey[count] = units(row_j(t, k) - d.y, plan.y.unit);
      ++count;
    }
  }
  build(plan.x, ex, count);
  build(plan.y, ey, count);
  // Terms in the published order within each sum; a term whose factor is zero (the
  // derivative of a constant) is left out.
  for (std::size_t m = 0; m < M; ++m) {
    const Derivative d = derivatives[m];
    for (std::size_t k = 0; k < t.size; ++k) {
      const double f = falling_factorial(row_i(t, k), d.x) * falling_factorial(row_j(t, k), d.y);
      if (f == 0.0) continue;
      plan.entries[plan.size++] = {row_n(t, k) * f, static_cast<int>(m),
                                   plan.x.find(units(row_i(t, k) - d.x, plan.x.unit)),
                                   plan.y.find(units(row_j(t, k) - d.y, plan.y.unit))};
    }
  }
  return plan;
}

template <const Plan& plan, bool of_x, std::size_t k>
inline void power(double v, double* p) {
  constexpr Power w = (of_x ? plan.x : plan.y).powers[k];
  if constexpr (w.step == Step::variable) {
    p[k] = v;
  } else if constexpr (w.step == Step::root) {
    p[k] = std::sqrt(p[w.a]);
  } else if constexpr (w.step == Step::reciprocal) {
    p[k] = 1.0 / p[w.a];
  } else {
    p[k] = p[w.a] * p[w.b];
  }
}

template <const Plan& plan, bool of_x, std::size_t... k>
inline void powers(double v, double* p, std::index_sequence<k...>) {
  (power<plan, of_x, k>(v, p), ...);
}

template <const Plan& plan, std::size_t k, std::size_t M>
inline void add_term(std::array<double, M>& sums, const double* px, const double* py) {
  constexpr Entry e = plan.entries[k];
  double t = e.c;
  if constexpr (e.x >= 0) t *= px[e.x];
  if constexpr (e.y >= 0) t *= py[e.y];
  sums[e.sum] += t;
}

template <const Plan& plan, std::size_t M, std::size_t... k>
inline std::array<double, M> add_terms(const double* px, const double* py, std::index_sequence<k...>) {
  std::array<double, M> sums{};
  (add_term<plan, k>(sums, px, py), ...);
  return sums;
}

template <auto table, Derivative... d>
inline constexpr Plan plan_for = make_plan(table, std::array<Derivative, sizeof...(d)>{d...});

template <const Plan& plan, std::size_t M>
inline std::array<double, M> evaluate_plan(double x, double y) {
  double px[plan.x.size + 1];
  double py[plan.y.size + 1];
  powers<plan, true>(x, px, std::make_index_sequence<plan.x.size>{});
  powers<plan, false>(y, py, std::make_index_sequence<plan.y.size>{});
  return add_terms<plan, M>(px, py, std::make_index_sequence<plan.size>{});
}

template <auto table, Derivative... d>
inline std::array<double, sizeof...(d)> evaluate_sums(double x, double y) {
  return evaluate_plan<plan_for<table, d...>, sizeof...(d)>(x, y);
}

}  // namespace term_sums_detail

// sum n * [I]_dx * [J]_dy * x^(I - dx) * y^(J - dy) for every requested derivative. A term
// whose factor is zero (the derivative of a constant) is left out rather than
// multiplied by x^-1.
template <TermTable table, Derivative... d>
inline std::array<double, sizeof...(d)> term_sums(double x, double y) {
  return term_sums_detail::evaluate_sums<table, d...>(x, y);
}

template <TermTable table, Derivative d = {}>
inline double term_sum(double x, double y) {
  return term_sums<table, d>(x, y)[0];
}

// sum n * [J]_d * tau^(J - d) of an ideal-gas part.
template <IdealTable table, int d = 0>
inline double ideal_sum(double tau) {
  return term_sums_detail::evaluate_sums<table, Derivative{0, d}>(1.0, tau)[0];
}

// A reduced variable of a backward equation: shift + sign * (value / star).
// sign -1 gives the reversed forms such as (10 - sigma).
struct Reduced {
  double star;
  double shift;
  double sign = 1.0;
};

// One backward equation (or subregion): result = result_star * sum n x^I y^J
// over its table, x and y being the reduced forms of its two arguments.
struct BackwardEquation {
  TermTable table;
  Reduced x;
  Reduced y;
  double result_star;
};

template <const BackwardEquation& eq>
inline double evaluate(double x, double y) {
  const double xr = eq.x.shift + eq.x.sign * (x / eq.x.star);
  const double yr = eq.y.shift + eq.y.sign * (y / eq.y.star);
  return eq.result_star * term_sum<eq.table>(xr, yr);
}

}  // namespace water
