#include "water/state_ph_ps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/water/printed_values.h"
#include "water/basic_equations.h"
#include "water/boundaries.h"
#include "water/saturation.h"
#include "water/worksheet_functions.h"

namespace water {
namespace {

using test::Call2;
using test::Printed2;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr Printed2 by_enthalpy_and_entropy[] = {
    {{"t_ph", t_ph, 30, 500}, "118.648509"},
    {{"t_ph", t_ph, 200, 1700}, "356.158389"},
    {{"v_ph", v_ph, 200, 1700}, "0.00174990396"},
    {{"t_ph", t_ph, 100, 5000}, "1149.8992"},
    {{"t_ph", t_ph, 10, 1000}, "179.885632"},
    {{"t_ph", t_ph, 300, 6000}, "1526.82582"},
    {{"t_ps", t_ps, 30, 0.5}, "34.6922576"},
    {{"h_ps", h_ps, 30, 0.5}, "148.050406"},
    {{"h_ps", h_ps, 200, 3.8}, "1690.49994"},
    {{"t_ps", t_ps, 100, 8.5}, "1367.02571"},
};

// Outside: above the region-5 pressure limit, below the saturation pressure at 0 C, above
// 1000 bar, below the enthalpy (entropy) of water at 0 C, above that of region 5 at 2000 C.
constexpr Call2 outside[] = {
    {"t_ph", t_ph, 600, 6000},  {"t_ph", t_ph, 0.006, 2500}, {"v_ph", v_ph, 1000.0001, 500},
    {"s_ph", s_ph, 10, -1},     {"cp_ph", cp_ph, 10, 8000},   {"t_ps", t_ps, 600, 9},
    {"h_ps", h_ps, 0.006, 9},   {"v_ps", v_ps, 10, -0.1},     {"cv_ps", cv_ps, 10, 14},
    {"cp_ps", cp_ps, 1000.0001, 3},
};

TEST(StatesByEnthalpyAndEntropy, FormulationValues)
{
    test::expect_printed<Printed2>(by_enthalpy_and_entropy);
    test::expect_failure<Call2>(outside);
}

struct RegionCase {
    const char* what;
    double p, y;
    int region;
};

void expect_regions(int (*decide)(double, double), std::initializer_list<RegionCase> cases)
{
    for (const RegionCase& c : cases) {
        EXPECT_EQ(decide(c.p, c.y), c.region) << c.what << " (" << c.p << ", " << c.y << ")";
    }
}

double above(double x) { return std::nextafter(x, inf); }
double below(double x) { return std::nextafter(x, -inf); }

TEST(StatesByEnthalpyAndEntropy, RegionByEnthalpy)
{
    const double p_low = region4_p_t(273.15);
    const double ts = region4_t_p(1);
    const double h1 = region1_h_pt(1, ts), h2 = region2_h_pt(1, ts);
    expect_regions(region_ph, {
        {"saturated liquid", 1, h1, 1},
        {"just above it", 1, above(h1), 4},
        {"saturated vapour", 1, h2, 2},
        {"just below it", 1, below(h2), 4},
        {"lowest pressure, water at 0 C", p_low, region1_h_pt(p_low, 273.15), 1},
        {"below the lowest pressure", below(p_low), 100, 0},
        {"below water at 0 C", 10, below(region1_h_pt(10, 273.15)), 0},
        {"highest pressure", 100, 2000, 3},
        {"above the highest pressure", above(100), 2000, 0},
        {"region 1 edge at 623.15 K", 16.529, region1_h_pt(16.529, 623.15), 1},
        {"inside the region-3 two-phase part", 16.529, 2000, 4},
        {"region 3, liquid side", 20, 1700, 3},
        {"region 3, two-phase", 20, 2000, 4},
        {"region 3, vapour side", 20, 2500, 3},
        {"region 2 on B23", 20, region2_h_pt(20, b23_t_p(20)), 2},
        {"region 2 at 1073.15 K", 10, region2_h_pt(10, 1073.15), 2},
        {"region 5 just above", 10, above(region2_h_pt(10, 1073.15)), 5},
        {"region 5 at 2273.15 K", 10, region5_h_pt(10, 2273.15), 5},
        {"beyond region 5", 10, above(region5_h_pt(10, 2273.15)), 0},
        {"region 5 pressure truncated", 50.00000009, 5000, 5},
        {"region 5 pressure too high", 50.0000001, 5000, 0},
        {"NaN pressure", nan, 2000, 0},
        {"NaN enthalpy", 10, nan, 0},
        {"infinite enthalpy", 10, inf, 0},
        {"negative infinite enthalpy", 10, -inf, 0},
        {"infinite pressure", inf, 2000, 0},
    });
}

TEST(StatesByEnthalpyAndEntropy, RegionByEntropy)
{
    const double ts = region4_t_p(1);
    const double s1 = region1_s_pt(1, ts), s2 = region2_s_pt(1, ts);
    expect_regions(region_ps, {
        {"saturated liquid", 1, s1, 1},
        {"just above it", 1, above(s1), 4},
        {"saturated vapour", 1, s2, 2},
        {"just below it", 1, below(s2), 4},
        {"region 3, liquid side", 20, 3.8, 3},
        {"region 3, two-phase", 20, 4.4, 4},
        {"region 5", 10, 8.5, 5},
        {"region 5 pressure truncated", 50.00000009, 8, 5},
        {"region 5 pressure too high", 50.0000001, 8, 0},
        {"below water at 0 C", 10, -0.1, 0},
        {"NaN pressure", nan, 5, 0},
        {"NaN entropy", 10, nan, 0},
    });
}

// The region decision written as the comparisons made one by one, every bound evaluated.
int stepwise_region(double (*y1)(double, double), double (*y2)(double, double), double (*y5)(double, double),
                    double (*p3sat)(double), double p, double y)
{
    if (p < region4_p_t(273.15) || p > 100) return 0;
    if (y < y1(p, 273.15)) return 0;
    if (p < 16.529) {
        const double ts = region4_t_p(p);
        if (y <= y1(p, ts)) return 1;
        if (y < y2(p, ts)) return 4;
        if (y <= y2(p, 1073.15)) return 2;
    } else {
        if (y <= y1(p, 623.15)) return 1;
        if (y < y2(p, b23_t_p(p))) return p > p3sat(y) ? 3 : 4;
        if (y <= y2(p, 1073.15)) return 2;
        if (static_cast<int>(p * 1e7) / 1e7 > 50) return 0;
    }
    return y <= y5(p, 2273.15) ? 5 : 0;
}

// What a decision saw of the saturation line: at a two-phase point below 16.529 MPa the
// saturation temperature and y'' to the bit, y' to the bit where it was needed; nothing
// elsewhere.
void expect_seen(const SaturationSeen& seen, bool two_phase_below, double (*y1)(double, double),
                 double (*y2)(double, double), double p)
{
    if (!two_phase_below) {
        EXPECT_TRUE(std::isnan(seen.Ts) && std::isnan(seen.y1) && std::isnan(seen.y2)) << p;
        return;
    }
    const double ts = region4_t_p(p);
    EXPECT_EQ(seen.Ts, ts) << p;
    EXPECT_EQ(seen.y2, y2(p, ts)) << p;
    EXPECT_TRUE(std::isnan(seen.y1) || seen.y1 == y1(p, ts)) << p;
}

// The decisions skip comparisons that bounds settle; over pressures up to 100 MPa and
// enthalpies (entropies) across every region, the saturated states and the bounds
// included, they answer as the comparisons made one by one, and report what they saw.
TEST(StatesByEnthalpyAndEntropy, RegionDecisionsMakeEveryComparison)
{
    std::vector<double> pressures{region4_p_t(273.15), 16.529, below(16.529), 100};
    for (int i = 0; i <= 400; ++i) {
        pressures.push_back(region4_p_t(273.15) * std::pow(100 / region4_p_t(273.15), i / 400.0));
    }
    const struct {
        int (*decide)(double, double);
        int (*decide_seeing)(double, double, SaturationSeen*);
        double (*y1)(double, double), (*y2)(double, double), (*y5)(double, double);
        double (*p3sat)(double);
        double lowest, highest;
        std::vector<double> bounds;
    } variables[] = {
        {region_ph, region_ph, region1_h_pt, region2_h_pt, region5_h_pt, p3sat_h, -10, 7500, {100, 1671, 2804, 4080}},
        {region_ps, region_ps, region1_s_pt, region2_s_pt, region5_s_pt, p3sat_s, -0.01, 13,
         {0.001, 3.779, 9.156, 7.15}},
    };
    for (const auto& v : variables) {
        for (const double p : pressures) {
            std::vector<double> ys = v.bounds;
            if (p < 16.529) {
                const double ts = region4_t_p(p);
                ys.insert(ys.end(), {v.y1(p, ts), v.y2(p, ts), v.y2(p, 1073.15), v.y1(p, 273.15)});
            }
            for (int k = 0; k <= 300; ++k) ys.push_back(v.lowest + (v.highest - v.lowest) * k / 300);
            for (const double y : ys) {
                for (const double z : {below(y), y, above(y)}) {
                    const int region = stepwise_region(v.y1, v.y2, v.y5, v.p3sat, p, z);
                    ASSERT_EQ(v.decide(p, z), region) << p << ", " << z;
                    SaturationSeen seen;
                    ASSERT_EQ(v.decide_seeing(p, z, &seen), region) << p << ", " << z;
                    expect_seen(seen, region == 4 && p < 16.529, v.y1, v.y2, p);
                }
            }
        }
    }
}

// The region-5 bisection stops when the residual is within 1e-7 (kJ/kg or kJ/(kg K)) or the
// interval narrower than 1e-7 K: by enthalpy that places T within about 1e-7 K, by entropy
// within some 1e-7 T/cp, about 1e-4 K. Targets outside 1073.15 K to 2273.15 K run to the
// nearer end, and every target ends.
TEST(StatesByEnthalpyAndEntropy, RegionFiveBisection)
{
    for (const double p : {0.01, 10.0, 50.0}) {
        for (const double T : {1073.2, 1500.0, 1673.15, 2000.0, 2273.1}) {
            EXPECT_NEAR(region5_t_ph(p, region5_h_pt(p, T)), T, 2e-7) << p << " MPa, " << T << " K";
            const double s = region5_s_pt(p, T);
            EXPECT_NEAR(region5_s_pt(p, region5_t_ps(p, s)), s, 1e-7) << p << " MPa, " << T << " K";
        }
        EXPECT_NEAR(region5_t_ph(p, 0), 1073.15, 1e-7);
        EXPECT_NEAR(region5_t_ph(p, 1e6), 2273.15, 1e-7);
    }
    for (const double y : {nan, inf, -inf}) {
        region5_t_ph(10, y);
        region5_t_ps(10, y);
        region5_t_ph(y, 5000);
    }
}

// In the two-phase region every property is the mixture of the saturated values in the
// quality, also where the saturated states are region-3 states (200 bar).
TEST(StatesByEnthalpyAndEntropy, TwoPhaseStatesMixTheSaturatedStates)
{
    const struct {
        const char* name;
        double (*ph)(double, double), (*ps)(double, double), (*liquid)(double), (*vapour)(double);
    } properties[] = {
        {"v", v_ph, v_ps, v1_p, v2_p},         {"cp", cp_ph, cp_ps, cp1_p, cp2_p},
        {"cv", cv_ph, cv_ps, cv1_p, cv2_p},    {"eta", eta_ph, eta_ps, eta1_p, eta2_p},
        {"lam", lam_ph, lam_ps, lam1_p, lam2_p}, {"s", s_ph, nullptr, s1_p, s2_p},
        {"h", nullptr, h_ps, h1_p, h2_p},
    };
    for (const double p : {1.0, 165.29, 200.0}) {
        const double h = h_px(p, 0.3);
        const double s = (s1_p(p) + s2_p(p)) / 2;
        const double xh = x_ph(p, h), xs = x_ps(p, s);
        for (const auto& q : properties) {
            const double y1 = q.liquid(p), y2 = q.vapour(p);
            if (q.ph) {
                EXPECT_DOUBLE_EQ(q.ph(p, h), (1 - xh) * y1 + y2 * xh) << q.name << "_ph at " << p << " bar";
            }
            if (q.ps) {
                EXPECT_DOUBLE_EQ(q.ps(p, s), (1 - xs) * y1 + y2 * xs) << q.name << "_ps at " << p << " bar";
            }
        }
        EXPECT_EQ(t_ph(p, h), tsat_p(p));
        EXPECT_EQ(t_ps(p, s), tsat_p(p));
    }
}

}  // namespace
}  // namespace water
