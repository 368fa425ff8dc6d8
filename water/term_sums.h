// The one place where the term sums of the water equations are evaluated:
// sum n * x^I * y^J over a published table and its partial derivatives, the
// one-variable ideal-gas sums, and the backward-equation family built on them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "water/tables/rows.h"

namespace water {

// A published table as a template argument: its rows and their count.
struct TermTable {
  const IJn* rows;
  std::size_t size;
};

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

// sum n * [I]_dx * [J]_dy * x^(I - dx) * y^(J - dy) for every requested derivative,
// each term with the general power function. A term whose factor is zero (the
// derivative of a constant) is left out rather than multiplied by x^-1.
template <TermTable table, Derivative... d>
std::array<double, sizeof...(d)> term_sums(double x, double y) {
  std::array<double, sizeof...(d)> sums{};
  for (std::size_t k = 0; k < table.size; ++k) {
    const IJn& t = table.rows[k];
    std::size_t m = 0;
    auto add = [&](Derivative o) {
      const double factor = falling_factorial(t.I, o.x) * falling_factorial(t.J, o.y);
      if (factor != 0.0) sums[m] += t.n * factor * std::pow(x, t.I - o.x) * std::pow(y, t.J - o.y);
      ++m;
    };
    (add(d), ...);
  }
  return sums;
}

template <TermTable table, Derivative d = {}>
double term_sum(double x, double y) {
  return term_sums<table, d>(x, y)[0];
}

// sum n * [J]_d * tau^(J - d) of an ideal-gas part.
template <IdealTable table, int d = 0>
double ideal_sum(double tau) {
  double sum = 0.0;
  for (std::size_t k = 0; k < table.size; ++k) {
    const Jn& t = table.rows[k];
    const double factor = falling_factorial(t.J, d);
    if (factor != 0.0) sum += t.n * factor * std::pow(tau, t.J - d);
  }
  return sum;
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
double evaluate(double x, double y) {
  const double xr = eq.x.shift + eq.x.sign * (x / eq.x.star);
  const double yr = eq.y.shift + eq.y.sign * (y / eq.y.star);
  return eq.result_star * term_sum<eq.table>(xr, yr);
}

}  // namespace water
