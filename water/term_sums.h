// The one place where the term sums of the water equations are evaluated:
// sum n * x^I * y^J over a published table and its partial derivatives, the
// one-variable ideal-gas sums, and the backward-equation family built on them.
//
// A worked example. The rows {I, J, n} = {1, -1, a}, {1, 2, b}, {1, 3, c}, {4, 2, d} stand
// for the sum
//     a x y^-1 + b x y^2 + c x y^3 + d x^4 y^2.
// Grouped by the power of x (two groups; by the power of y there would be three), each
// group summed by Horner's rule in y from its highest power down, it is
//     x y^-1 (a + y^3 (b + y c))  +  x^4 y^2 d,
// which needs the powers y, y^-1, y^2, y^3 and x, x^4, each built from one at hand:
// y^-1 = 1 / y, y^2 = y y, y^3 = y y^2, x^2 = x x, x^4 = x^2 x^2. A call then runs
// straight through
//     y1 = y;  ym1 = 1 / y1;  y2 = y1 * y1;  y3 = y1 * y2;  x1 = x;  x2 = x1 * x1;  x4 = x2 * x2;
//     t = c;  t *= y1;  t += b;  t *= y3;  t += a;  t *= ym1;  t *= x1;  sum += t;
//     t = d;  t *= y2;  t *= x4;  sum += t;
// The derivative by y is the sum over the rows {1, -2, -a}, {1, 1, 2b}, {1, 2, 3c},
// {4, 1, 2d}; asked for together with the sum, the two share one set of powers.
//
// Why it is ordered so: a general power function costs about as much as a whole sum of
// thirty terms, so none is called; Horner's rule needs one multiplication per term where
// the terms one by one need two or more; grouping by the variable with fewer distinct
// powers needs the fewest closing multiplications; and powers are built by increasing
// magnitude, so that each finds the smaller ones it is made of (x^21 = x^16 x^5,
// x^-3 = x^-2 x^-1, the quarter powers by square roots). The compiler works all of it out
// from the table: the powers, their chains, the groups and the order of the steps; at run
// time only the arithmetic remains, and nothing is kept between calls. The rounding
// differs in the last bits from that of the terms taken one by one, the same in every
// build: the steps run in this fixed order.
//
// fold_x and sum_in_y split a sum in two for many y at one x (a search along an isobar):
// grouped by the power of y, each group is a Horner sum in x, one coefficient per power of
// y once x is fixed.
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

// One step of a sum. The terms that share a power of the outer variable are summed by
// Horner's rule in the inner one, highest power first: load t = n, then t = t * v^gap + n
// for each lower power, and close: t times v^(lowest power) times the outer power is
// added to its sum.
enum class Op { load, times, plus, close };

struct Instruction {
  Op op;
  double c;   // n * [I]_dx * [J]_dy for load and plus
  int inner;  // power of the inner variable for times and close, -1 for none
  int outer;  // power of the outer variable for close, -1 for none
  int sum;    // which derivative close adds to
};

inline constexpr int max_code = 640;

struct Plan {
  bool inner_is_y = true;  // Horner in y within groups of equal powers of x, or the reverse
  Ladder inner, outer;
  int size = 0;
  Instruction code[max_code]{};

  constexpr void emit(Instruction s) {
    if (size == max_code) throw "too many steps for one plan";
    code[size++] = s;
  }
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

// The terms of all requested sums, exponents in units of their ladders.
struct Term {
  int outer, inner;
  double c;
  int sum;
};

struct Terms {
  int size = 0;
  Term rows[max_entries]{};
};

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

// The groups of one sum: runs of terms with equal outer power, each sorted by
// decreasing inner power; calls f(group, count) in the order the groups first appear.
template <class F>
constexpr void for_each_group(const Terms& terms, int sum, F f) {
  bool used[max_entries]{};
  for (int k = 0; k < terms.size; ++k) {
    if (used[k] || terms.rows[k].sum != sum) continue;
    Term group[max_entries]{};
    int count = 0;
    for (int j = k; j < terms.size; ++j) {
      if (used[j] || terms.rows[j].sum != sum || terms.rows[j].outer != terms.rows[k].outer) continue;
      used[j] = true;
      int at = count++;
      for (; at > 0 && group[at - 1].inner < terms.rows[j].inner; --at) group[at] = group[at - 1];
      group[at] = terms.rows[j];
    }
    f(group, count);
  }
}

constexpr int group_count(const Terms& terms, int sums) {
  int groups = 0;
  for (int m = 0; m < sums; ++m) for_each_group(terms, m, [&](const Term*, int) { ++groups; });
  return groups;
}

// How the terms are grouped: by whichever variable gives fewer groups, or by the powers
// of y (Horner in x), which lets x be folded in once for many values of y.
enum class Grouping { fewer_groups, by_y };

template <class Table, std::size_t M>
constexpr Plan make_plan(const Table& t, const std::array<Derivative, M>& derivatives, Grouping grouping) {
  const int unit_x = unit_of<Table>(t, row_i);
  const int unit_y = unit_of<Table>(t, row_j);
  // Every term that does not vanish (the derivative of a constant is left out).
  Terms by_x, by_y;
  for (std::size_t m = 0; m < M; ++m) {
    const Derivative d = derivatives[m];
    for (std::size_t k = 0; k < t.size; ++k) {
      const double f = falling_factorial(row_i(t, k), d.x) * falling_factorial(row_j(t, k), d.y);
      if (f == 0.0) continue;
      if (by_x.size == max_entries) throw "too many terms for one plan";
      const int ex = units(row_i(t, k) - d.x, unit_x);
      const int ey = units(row_j(t, k) - d.y, unit_y);
      by_x.rows[by_x.size++] = {ex, ey, row_n(t, k) * f, static_cast<int>(m)};
      by_y.rows[by_y.size++] = {ey, ex, row_n(t, k) * f, static_cast<int>(m)};
    }
  }
  Plan plan;
  plan.inner_is_y = grouping == Grouping::fewer_groups && group_count(by_x, M) <= group_count(by_y, M);
  const Terms& terms = plan.inner_is_y ? by_x : by_y;
  plan.inner.unit = plan.inner_is_y ? unit_y : unit_x;
  plan.outer.unit = plan.inner_is_y ? unit_x : unit_y;

  int inner_needed[max_entries]{}, outer_needed[max_entries]{};
  int inner_count = 0, outer_count = 0;
  for (int m = 0; m < static_cast<int>(M); ++m) {
    for_each_group(terms, m, [&](const Term* g, int n) {
      for (int k = 1; k < n; ++k) inner_needed[inner_count++] = g[k - 1].inner - g[k].inner;
      inner_needed[inner_count++] = g[n - 1].inner;
      outer_needed[outer_count++] = g[0].outer;
    });
  }
  build(plan.inner, inner_needed, inner_count);
  build(plan.outer, outer_needed, outer_count);

  for (int m = 0; m < static_cast<int>(M); ++m) {
    for_each_group(terms, m, [&](const Term* g, int n) {
      plan.emit({Op::load, g[0].c, -1, -1, m});
      for (int k = 1; k < n; ++k) {
        if (g[k - 1].inner != g[k].inner)
          plan.emit({Op::times, 0.0, plan.inner.find(g[k - 1].inner - g[k].inner), -1, m});
        plan.emit({Op::plus, g[k].c, -1, -1, m});
      }
      plan.emit({Op::close, 0.0, plan.inner.find(g[n - 1].inner), plan.outer.find(g[0].outer), m});
    });
  }
  return plan;
}

template <const Plan& plan, bool inner, std::size_t k>
inline void power(double v, double* p) {
  constexpr Power w = (inner ? plan.inner : plan.outer).powers[k];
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

// The steps of a plan run in order as the elements of a braced list (sequenced left to
// right), not as a fold over the comma operator: a table gives packs of 300 and more,
// deeper than some compilers nest a fold expression.
template <const Plan& plan, bool inner, std::size_t... k>
inline void powers([[maybe_unused]] double v, [[maybe_unused]] double* p, std::index_sequence<k...>) {
  [[maybe_unused]] const int in_order[] = {0, (power<plan, inner, k>(v, p), 0)...};
}

// Step k on the running value t of a group, the powers of the inner variable in pin; a
// close is done here up to its inner power, the caller completing it.
template <const Plan& plan, std::size_t k>
inline void group_step(double& t, const double* pin) {
  constexpr Instruction s = plan.code[k];
  if constexpr (s.op == Op::load) {
    t = s.c;
  } else if constexpr (s.op == Op::times) {
    t *= pin[s.inner];
  } else if constexpr (s.op == Op::plus) {
    t += s.c;
  } else if constexpr (s.inner >= 0) {
    t *= pin[s.inner];
  }
}

template <const Plan& plan, std::size_t k, std::size_t M>
inline void run_step(double& t, std::array<double, M>& sums, const double* pin, const double* pout) {
  constexpr Instruction s = plan.code[k];
  group_step<plan, k>(t, pin);
  if constexpr (s.op == Op::close) {
    if constexpr (s.outer >= 0) t *= pout[s.outer];
    sums[s.sum] += t;
  }
}

template <const Plan& plan, std::size_t M, std::size_t... k>
inline std::array<double, M> run(const double* pin, const double* pout, std::index_sequence<k...>) {
  std::array<double, M> sums{};
  double t = 0.0;
  [[maybe_unused]] const int in_order[] = {0, (run_step<plan, k>(t, sums, pin, pout), 0)...};
  return sums;
}

template <auto table, Grouping grouping, Derivative... d>
inline constexpr Plan plan_for = make_plan(table, std::array<Derivative, sizeof...(d)>{d...}, grouping);

template <const Plan& plan, std::size_t M>
inline std::array<double, M> evaluate_plan(double x, double y) {
  double pin[plan.inner.size + 1];
  double pout[plan.outer.size + 1];
  powers<plan, true>(plan.inner_is_y ? y : x, pin, std::make_index_sequence<plan.inner.size>{});
  powers<plan, false>(plan.inner_is_y ? x : y, pout, std::make_index_sequence<plan.outer.size>{});
  return run<plan, M>(pin, pout, std::make_index_sequence<plan.size>{});
}

template <auto table, Derivative... d>
inline std::array<double, sizeof...(d)> evaluate_sums(double x, double y) {
  return evaluate_plan<plan_for<table, Grouping::fewer_groups, d...>, sizeof...(d)>(x, y);
}

template <TermTable table>
inline constexpr const Plan& collapsing_plan = plan_for<table, Grouping::by_y, Derivative{}>;

constexpr int close_count(const Plan& plan) {
  int n = 0;
  for (int k = 0; k < plan.size; ++k) n += plan.code[k].op == Op::close;
  return n;
}

template <const Plan& plan, std::size_t k, std::size_t G>
inline void fold_step(double& t, int& g, std::array<double, G>& c, const double* px) {
  group_step<plan, k>(t, px);
  if constexpr (plan.code[k].op == Op::close) c[g++] = t;
}

template <const Plan& plan, std::size_t G, std::size_t... k>
inline std::array<double, G> fold(const double* px, std::index_sequence<k...>) {
  std::array<double, G> c{};
  double t = 0.0;
  int g = 0;
  [[maybe_unused]] const int in_order[] = {0, (fold_step<plan, k>(t, g, c, px), 0)...};
  return c;
}

// The powers of y that close each group, in the order of the groups.
template <const Plan& plan, std::size_t G>
constexpr std::array<int, G> closing_powers() {
  std::array<int, G> slots{};
  std::size_t g = 0;
  for (int k = 0; k < plan.size; ++k)
    if (plan.code[k].op == Op::close) slots[g++] = plan.code[k].outer;
  return slots;
}

template <const Plan& plan, std::size_t G, std::size_t g>
inline void add_group(double& sum, const std::array<double, G>& c, const double* py) {
  constexpr int slot = closing_powers<plan, G>()[g];
  if constexpr (slot >= 0) {
    sum += c[g] * py[slot];
  } else {
    sum += c[g];
  }
}

template <const Plan& plan, std::size_t G, std::size_t... g>
inline double add_groups(const std::array<double, G>& c, const double* py, std::index_sequence<g...>) {
  double sum = 0.0;
  [[maybe_unused]] const int in_order[] = {0, (add_group<plan, G, g>(sum, c, py), 0)...};
  return sum;
}

template <const Plan& plan, std::size_t G>
inline std::array<double, G> fold_plan(double x) {
  double px[plan.inner.size + 1];
  powers<plan, true>(x, px, std::make_index_sequence<plan.inner.size>{});
  return fold<plan, G>(px, std::make_index_sequence<plan.size>{});
}

template <const Plan& plan, std::size_t G>
inline double sum_plan(const std::array<double, G>& c, double y) {
  double py[plan.outer.size + 1];
  powers<plan, false>(y, py, std::make_index_sequence<plan.outer.size>{});
  return add_groups<plan, G>(c, py, std::make_index_sequence<G>{});
}

}  // namespace term_sums_detail

// sum n * [I]_dx * [J]_dy * x^(I - dx) * y^(J - dy) for every requested derivative. A term
// whose factor is zero (the derivative of a constant) is left out rather than
// multiplied by x^-1.
template <TermTable table, Derivative... d>
inline std::array<double, sizeof...(d)> term_sums(double x, double y) {
  return term_sums_detail::evaluate_sums<table, d...>(x, y);
}

template <TermTable table, Derivative d = Derivative{}>
inline double term_sum(double x, double y) {
  return term_sums<table, d>(x, y)[0];
}

// sum n * [J]_d * tau^(J - d) of an ideal-gas part.
template <IdealTable table, int d = 0>
inline double ideal_sum(double tau) {
  return term_sums_detail::evaluate_sums<table, Derivative{0, d}>(1.0, tau)[0];
}

// sum n * x^I * y^J in two halves, for callers that evaluate many y at one x: fold_x
// turns the sum into one coefficient per power of y (each a Horner sum in x), and
// sum_in_y adds those up for a y. The two halves give, to the bit, what one call of
// sum_in_y(fold_x(x), y) gives, whether x is folded once or at every call.
template <TermTable table>
using FoldedInX = std::array<double, term_sums_detail::close_count(term_sums_detail::collapsing_plan<table>)>;

template <TermTable table>
inline FoldedInX<table> fold_x(double x) {
  return term_sums_detail::fold_plan<term_sums_detail::collapsing_plan<table>,
                                     std::tuple_size_v<FoldedInX<table>>>(x);
}

template <TermTable table>
inline double sum_in_y(const FoldedInX<table>& c, double y) {
  return term_sums_detail::sum_plan<term_sums_detail::collapsing_plan<table>>(c, y);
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
inline double reduced_x(double x) {
  return eq.x.shift + eq.x.sign * (x / eq.x.star);
}

template <const BackwardEquation& eq>
inline double reduced_y(double y) {
  return eq.y.shift + eq.y.sign * (y / eq.y.star);
}

template <const BackwardEquation& eq>
inline double evaluate(double x, double y) {
  return eq.result_star * term_sum<eq.table>(reduced_x<eq>(x), reduced_y<eq>(y));
}

// A backward equation with its first argument folded in (see fold_x), for many second
// arguments at one first argument.
template <const BackwardEquation& eq>
using FoldedEquation = FoldedInX<eq.table>;

template <const BackwardEquation& eq>
inline FoldedEquation<eq> fold_first(double x) {
  return fold_x<eq.table>(reduced_x<eq>(x));
}

template <const BackwardEquation& eq>
inline double evaluate_folded(const FoldedEquation<eq>& folded, double y) {
  return eq.result_star * sum_in_y<eq.table>(folded, reduced_y<eq>(y));
}

}  // namespace water
