// Calls one core water function many times over a spread of arguments of its region,
// so that callgrind can count its instructions per call (see callgrind_water_core.sh).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "water/backward.h"
#include "water/basic_equations.h"
#include "water/boundaries.h"
#include "water/region3.h"
#include "water/region3_isobar.h"

namespace {

struct Point {
  double a, b;
};

// Arguments inside the region each function serves: p [MPa] with T [K], h [kJ/kg] or
// s [kJ/(kg K)], or a single T or p.
constexpr Point region1_pt[] = {{3, 300}, {80, 300}, {3, 500}, {50, 400}, {20, 600}, {1, 280}};
constexpr Point region2_pt[] = {{0.0035, 300}, {0.0035, 700}, {30, 700}, {1, 500}, {10, 900}, {50, 1000}};
constexpr Point region5_pt[] = {{0.5, 1500}, {30, 1500}, {30, 2000}, {10, 1200}, {1, 2200}, {45, 1800}};
constexpr Point region3_ph[] = {{20, 1700}, {20, 2500}, {100, 2700}, {25, 2000}, {50, 2300}, {30, 1900}};
constexpr Point region1_ph[] = {{3, 500}, {80, 500}, {80, 1500}, {10, 300}, {50, 1000}, {1, 200}};
constexpr Point region2_ph[] = {{0.001, 3000}, {3, 3000}, {5, 3500}, {25, 3500}, {40, 2700}, {60, 3200}};
constexpr Point temperatures[] = {{300, 0}, {373.15, 0}, {450, 0}, {500, 0}, {600, 0}, {640, 0}};
constexpr Point pressures[] = {{0.001, 0}, {0.1, 0}, {1, 0}, {5, 0}, {10, 0}, {20, 0}};

constexpr Point region_points[] = {{3, 300}, {0.0035, 700}, {25, 650}, {0.5, 1500}, {60, 1000}, {3, 200}};
constexpr Point b23_pressures[] = {{16.6, 0}, {20, 0}, {30, 0}, {50, 0}, {80, 0}, {100, 0}};

double none(double, double) { return 0.0; }
double p_t(double T, double) { return water::region4_p_t(T); }
double t_p(double p, double) { return water::region4_t_p(p); }
double b23_t(double p, double) { return water::b23_t_p(p); }
double region(double p, double T) { return water::region_pt(p, T); }
double isobar(double p, double) { return water::region3_isobar(p).h3ab; }

// T3 along an isobar prepared before the measured loop: the cost per enthalpy.
water::Region3Isobar prepared;
double t_ph_on_isobar(double, double h) { return water::region3_t_ph(prepared, h); }

struct Function {
  const char* name;
  double (*f)(double, double);
  const Point* points;
};

constexpr Function functions[] = {
    {"none", none, region1_pt},
    {"region1_h_pt", water::region1_h_pt, region1_pt},
    {"region2_h_pt", water::region2_h_pt, region2_pt},
    {"region5_h_pt", water::region5_h_pt, region5_pt},
    {"region3_t_ph", water::region3_t_ph, region3_ph},
    {"region1_t_ph", water::region1_t_ph, region1_ph},
    {"region2_t_ph", water::region2_t_ph, region2_ph},
    {"region4_p_t", p_t, temperatures},
    {"region4_t_p", t_p, pressures},
    {"region_pt", region, region_points},
    {"b23_t_p", b23_t, b23_pressures},
    {"region3_v_ph", water::region3_v_ph, region3_ph},
    {"region3_isobar", isobar, region3_ph},
    {"region3_t_ph_isobar", t_ph_on_isobar, region3_ph},
};

// The measured loop; kept out of line so that callgrind can collect it alone.
[[gnu::noinline]] double run_calls(const Function& fn, int rounds) {
  double sum = 0.0;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 6; ++k) sum += fn.f(fn.points[k].a, fn.points[k].b);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  for (const Function& fn : functions) {
    if (std::strcmp(fn.name, argv[1]) == 0) {
      prepared = water::region3_isobar(25.0);
      std::printf("%g\n", run_calls(fn, std::atoi(argv[2])));
      return 0;
    }
  }
  return 2;
}
