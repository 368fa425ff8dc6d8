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
//   isochores.dat  one block per specific volume, along the pressure (for the T–s chart)
//   CHART-LINES_labels.dat  "s h t text": where each line is labelled on each chart
//                  (hs: the h–s overview, turbine: its turbine range, Ts: the T–s chart),
//                  at the point where the line leaves the chart's frame, so that the
//                  label stands inside it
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
#include <map>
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

// The frame of one chart, in its own coordinates: s on x, h or t on y.
struct Frame {
    const char* name;
    double s_low, s_high, y_low, y_high;
    bool by_temperature;
    double isotherm_s;  // isotherms labelled at this entropy, the frame's right edge (0: where they enter)
    bool inside(const Point& p) const {
        const double y = by_temperature ? p.t : p.h;
        return p.s >= s_low && p.s <= s_high && y >= y_low && y <= y_high;
    }
};

// A little inside the plotted ranges of release/water_charts.gp, so that the label
// stands clear of the border.
constexpr Frame frames[] = {
    {"hs", 0.3, 12.0, 100, 4250, false, 0},
    {"turbine", 5.05, 8.9, 2030, 3940, false, 8.99},
    {"Ts", 0.3, 11.8, 10, 860, true, 0},
};

// Labels of one kind of line on every chart: the last point of the line inside the
// frame (or the first, for lines that enter it at their end).
struct Labels {
    std::map<std::string, std::ofstream> files;
    std::map<std::string, std::vector<Point>> placed;
    Labels(const std::filesystem::path& dir, const std::string& lines) {
        for (const Frame& f : frames) {
            files[f.name].open(dir / (std::string(f.name) + "-" + lines + "_labels.dat"));
        }
    }
    void add(const std::vector<Point>& line, const std::string& text, bool first = false, bool isotherm = false) {
        for (const Frame& f : frames) {
            const Point* at = nullptr;
            for (const Point& p : line) {
                if (isotherm && f.isotherm_s > 0) {
                    const double y = f.by_temperature ? p.t : p.h;
                    if (y < f.y_low || y > f.y_high) {
                        continue;
                    }
                    if (std::fabs(p.s - f.isotherm_s) < 0.15 &&
                        (at == nullptr || std::fabs(p.s - f.isotherm_s) < std::fabs(at->s - f.isotherm_s))) {
                        at = &p;
                    }
                    continue;
                }
                if (!f.inside(p)) {
                    continue;
                }
                at = &p;
                if (first) {
                    break;
                }
            }
            // A label that would cover one already placed on this chart is left out.
            auto& taken = placed[f.name];
            const double height = f.y_high - f.y_low, width = f.s_high - f.s_low;
            const auto y = [&](const Point& p) { return f.by_temperature ? p.t : p.h; };
            for (const Point& other : taken) {
                if (at != nullptr && std::fabs(other.s - at->s) < 0.07 * width &&
                    std::fabs(y(other) - y(*at)) < 0.025 * height) {
                    at = nullptr;
                }
            }
            if (at != nullptr) {
                taken.push_back(*at);
                char row[160];
                std::snprintf(row, sizeof row, "%.5f %.3f %.3f \"%s\"\n", at->s, at->h, at->t, text.c_str());
                files[f.name] << row;
            }
        }
    }
};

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
        quality(dir / "quality.dat"), isochores(dir / "isochores.dat"), critical(dir / "critical.dat");
    Labels isobar_labels(dir, "isobar"), isotherm_labels(dir, "isotherm"), quality_labels(dir, "quality"),
        isochore_labels(dir, "isochore");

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
    // The critical isobar before its neighbour 200 bar, so that its label wins where the
    // two would overlap.
    for (double p : {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, p_critical, 200.0, 500.0,
                     1000.0}) {
        const auto h_low = call(host, "h_pt", {p, 0.01});
        const auto h_high = call(host, "h_pt", {p, t_highest});
        if (!h_low || !h_high) {
            continue;
        }
        const int steps = 1200;
        std::vector<Point> line;
        for (int i = 0; i <= steps; ++i) {
            const double h = *h_low + (*h_high - *h_low) * i / steps;
            const auto s = call(host, "s_ph", {p, h}), t = call(host, "t_ph", {p, h});
            if (s && t) {
                line.push_back({*s, h, *t});
                write_point(isobars, line.back());
            }
        }
        end_block(isobars);
        char text[64];
        std::snprintf(text, sizeof text, "%g bar", p);
        isobar_labels.add(line, text);
    }

    // Isotherms along the pressure: vapour up to the saturation pressure, the two
    // saturated states, then liquid.
    for (double t : {50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 350.0, 400.0, 450.0, 500.0, 550.0, 600.0, 650.0, 700.0,
                     750.0, 800.0}) {
        const auto p_sat = call(host, "psat_t", {t});
        bool crossed = false;
        std::vector<Point> line;
        for (double p : log_spaced(p_lowest, 1000, 400)) {
            if (p_sat && !crossed && p > *p_sat) {
                crossed = true;
                const auto s2 = call(host, "s2_t", {t}), h2 = call(host, "h2_t", {t});
                const auto s1 = call(host, "s1_t", {t}), h1 = call(host, "h1_t", {t});
                if (s1 && h1 && s2 && h2) {
                    line.push_back({*s2, *h2, t});
                    line.push_back({*s1, *h1, t});
                }
            }
            const auto s = call(host, "s_pt", {p, t}), h = call(host, "h_pt", {p, t});
            if (s && h) {
                line.push_back({*s, *h, t});
            }
        }
        for (const Point& p : line) {
            write_point(isotherms, p);
        }
        end_block(isotherms);
        char text[32];
        std::snprintf(text, sizeof text, "%g °C", t);
        isotherm_labels.add(line, text, true, true);
    }

    // Lines of constant vapour quality in the wet region.
    for (int tenth = 1; tenth <= 9; ++tenth) {
        const double x = tenth / 10.0;
        std::vector<Point> line;
        for (double p : log_spaced(p_lowest, p_critical - 1e-4, 300)) {
            const auto s = call(host, "s_px", {p, x}), h = call(host, "h_px", {p, x});
            const auto t = call(host, "t_px", {p, x});
            if (s && h && t) {
                line.push_back({*s, *h, *t});
                write_point(quality, line.back());
            }
        }
        end_block(quality);
        char text[32];
        std::snprintf(text, sizeof text, "x = %g", x);
        quality_labels.add(line, text, true);
    }

    // Lines of constant specific volume, along the pressure: at each pressure the
    // enthalpy whose v_ph is v, by bisection (v grows with h along an isobar, through
    // the wet region too).
    for (double v : {0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
        std::vector<Point> line;
        for (double p : log_spaced(p_lowest, 1000, 300)) {
            const auto h_low = call(host, "h_pt", {p, 4});
            const auto h_high = call(host, "h_pt", {p, t_highest});
            const auto v_low = h_low ? call(host, "v_ph", {p, *h_low}) : std::nullopt;
            const auto v_high = h_high ? call(host, "v_ph", {p, *h_high}) : std::nullopt;
            if (!v_low || !v_high || v < *v_low || v > *v_high) {
                continue;
            }
            double low = *h_low, high = *h_high;
            for (int i = 0; i < 60; ++i) {
                const double middle = 0.5 * (low + high);
                const auto vm = call(host, "v_ph", {p, middle});
                (vm && *vm < v ? low : high) = middle;
            }
            const double h = 0.5 * (low + high);
            const auto s = call(host, "s_ph", {p, h}), t = call(host, "t_ph", {p, h});
            if (s && t) {
                line.push_back({*s, h, *t});
                write_point(isochores, line.back());
            }
        }
        end_block(isochores);
        char text[48];
        std::snprintf(text, sizeof text, "%g m³/kg", v);
        isochore_labels.add(line, text);
    }
    return 0;
}
