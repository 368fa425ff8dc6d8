// Writes the lines of the water charts (h–s and T–s), computed point by point by the
// add-in's own worksheet functions through the host, as gnuplot data files:
//
//   dome.dat       the saturation line: saturated liquid up to the critical point,
//                  then saturated vapour back down, closed along the triple line
//   critical.dat   the critical point, where the two branches meet
//   isobars.dat    one block per pressure, along the enthalpy from 0.01 °C to 800 °C
//   isotherms.dat  one block per temperature, along the pressure (crossing the dome on
//                  the saturation line)
//   quality.dat    one block per vapour quality 0.1 … 0.9, along the pressure
//   isobar_labels.dat, isotherm_labels.dat, quality_labels.dat
//                  "s h t text": where each line is labelled
//
// Each data line is "s h t" (kJ/(kg·K), kJ/kg, °C); blocks are separated by two empty
// lines, as gnuplot's `index` wants them.
//
//   write_chart_data ADDIN OUTPUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "release/tool_common.h"

namespace {

struct Point {
    double s, h, t;
};

// A worksheet function of the add-in at numeric arguments; nothing where it answers
// an error (outside the range of validity, on the saturation line by p and T).
std::optional<double> call(Host& host, const char* name, std::initializer_list<double> numbers) {
    const RegisteredFunction* f = find_registration(host, name);
    if (f == nullptr) {
        std::cerr << "the add-in registers no " << name << "\n";
        std::exit(2);
    }
    std::vector<Argument> arguments;
    for (double x : numbers) {
        Argument a;
        a.kind = Argument::Kind::value;
        a.value = number_value(x);
        arguments.push_back(a);
    }
    const Value v = call_registered(host, *f, arguments);
    if (v.kind != ValueKind::number || !std::isfinite(v.number)) {
        return std::nullopt;
    }
    return v.number;
}

void write_point(std::ostream& out, const Point& p) {
    char line[96];
    std::snprintf(line, sizeof line, "%.6f %.4f %.4f\n", p.s, p.h, p.t);
    out << line;
}

void end_block(std::ostream& out) { out << "\n\n"; }

std::vector<double> log_spaced(double from, double to, int count) {
    std::vector<double> xs;
    for (int i = 0; i <= count; ++i) {
        xs.push_back(from * std::pow(to / from, static_cast<double>(i) / count));
    }
    return xs;
}

constexpr double t_critical = 373.946;   // °C
constexpr double p_lowest = 0.00611213;  // bar, a little above the saturation pressure at 0 °C
constexpr double p_critical = 220.64;    // bar
constexpr double t_highest = 800;        // °C, the charts' upper edge

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: write_chart_data ADDIN OUTPUT_DIR\n";
        return 1;
    }
    Host host;
    if (!open_addin(host, argv[1], 1033)) {
        return 2;
    }
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    std::ofstream dome(dir / "dome.dat"), isobars(dir / "isobars.dat"), isotherms(dir / "isotherms.dat"),
        quality(dir / "quality.dat"), critical(dir / "critical.dat"), isobar_labels(dir / "isobar_labels.dat"),
        isotherm_labels(dir / "isotherm_labels.dat"), quality_labels(dir / "quality_labels.dat");

    // The dome by temperature, crowding the points towards the critical point where the
    // two branches meet.
    std::vector<double> temperatures;
    const int n = 300;
    for (int k = 0; k < n; ++k) {
        temperatures.push_back(t_critical - (t_critical - 0.01) * std::pow(1.0 - static_cast<double>(k) / n, 3));
    }
    std::vector<Point> liquid, vapour;
    for (double t : temperatures) {
        const auto s1 = call(host, "s1_t", {t}), h1 = call(host, "h1_t", {t});
        const auto s2 = call(host, "s2_t", {t}), h2 = call(host, "h2_t", {t});
        if (s1 && h1 && s2 && h2) {
            liquid.push_back({*s1, *h1, t});
            vapour.push_back({*s2, *h2, t});
        }
    }
    if (liquid.empty()) {
        std::cerr << "no point of the saturation line\n";
        return 2;
    }
    for (const Point& p : liquid) {
        write_point(dome, p);
    }
    for (auto it = vapour.rbegin(); it != vapour.rend(); ++it) {
        write_point(dome, *it);
    }
    write_point(dome, liquid.front());
    const Point& top_liquid = liquid.back();
    const Point& top_vapour = vapour.back();
    const auto t_c = call(host, "tsat_p", {p_critical});
    write_point(critical, {(top_liquid.s + top_vapour.s) / 2, (top_liquid.h + top_vapour.h) / 2, t_c ? *t_c : t_critical});

    // Isobars along the enthalpy: through the two-phase region the properties by (p, h)
    // are those of the wet steam, so one parameter covers liquid, wet and superheated.
    for (double p : {0.01, 0.1, 1.0, 10.0, 40.0, 100.0, p_critical, 500.0, 1000.0}) {
        const auto h_low = call(host, "h_pt", {p, 0.01});
        const auto h_high = call(host, "h_pt", {p, t_highest});
        if (!h_low || !h_high) {
            continue;
        }
        const int steps = 1200;
        Point last{};
        for (int i = 0; i <= steps; ++i) {
            const double h = *h_low + (*h_high - *h_low) * i / steps;
            const auto s = call(host, "s_ph", {p, h}), t = call(host, "t_ph", {p, h});
            if (s && t) {
                last = {*s, h, *t};
                write_point(isobars, last);
            }
        }
        end_block(isobars);
        char text[64];
        std::snprintf(text, sizeof text, "%g bar", p);
        isobar_labels << last.s << ' ' << last.h << ' ' << last.t << " \"" << text << "\"\n";
    }

    // Isotherms along the pressure: vapour up to the saturation pressure, the two
    // saturated states, then liquid.
    for (double t : {50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 350.0, 400.0, 500.0, 600.0, 700.0, 800.0}) {
        const auto p_sat = call(host, "psat_t", {t});
        bool crossed = false;
        std::optional<Point> first;
        for (double p : log_spaced(p_lowest, 1000, 400)) {
            if (p_sat && !crossed && p > *p_sat) {
                crossed = true;
                const auto s2 = call(host, "s2_t", {t}), h2 = call(host, "h2_t", {t});
                const auto s1 = call(host, "s1_t", {t}), h1 = call(host, "h1_t", {t});
                if (s1 && h1 && s2 && h2) {
                    write_point(isotherms, {*s2, *h2, t});
                    write_point(isotherms, {*s1, *h1, t});
                }
            }
            const auto s = call(host, "s_pt", {p, t}), h = call(host, "h_pt", {p, t});
            if (s && h) {
                write_point(isotherms, {*s, *h, t});
                if (!first) {
                    first = Point{*s, *h, t};
                }
            }
        }
        end_block(isotherms);
        if (first) {
            isotherm_labels << first->s << ' ' << first->h << ' ' << t << " \"" << t << " °C\"\n";
        }
    }

    // Lines of constant vapour quality in the wet region.
    for (int tenth = 1; tenth <= 9; ++tenth) {
        const double x = tenth / 10.0;
        std::optional<Point> at_one_bar;
        for (double p : log_spaced(p_lowest, p_critical - 1e-4, 300)) {
            const auto s = call(host, "s_px", {p, x}), h = call(host, "h_px", {p, x});
            const auto t = call(host, "t_px", {p, x});
            if (s && h && t) {
                write_point(quality, {*s, *h, *t});
                if (!at_one_bar && p >= 0.05) {
                    at_one_bar = Point{*s, *h, *t};
                }
            }
        }
        end_block(quality);
        if (at_one_bar) {
            quality_labels << at_one_bar->s << ' ' << at_one_bar->h << ' ' << at_one_bar->t << " \"x = " << x
                   << "\"\n";
        }
    }
    return 0;
}
