// Writes a large sheet for the recalculation tests and benchmark: about 30 formulas in
// each of 700 rows (over 20,000 in all), every water function, every gas function with
// compositions from constant ranges, from ranges of formulas that come later in
// reading order (so that a thread-safe gas function meets them uncalculated) and from
// names, ash contents as constants and formulas, composition conversions that write
// cells, and formulas that fail in every way a plant sheet does.
//
//   generate_large_sheet FILE
#include <array>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int rows = 700;
constexpr int group_rows = 4;  // rows sharing one composition of formulas

// Column letters of a 1-based column number.
std::string column(int number) {
    std::string letters;
    for (int c = number; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters;
}

const std::array<const char*, 10> water_pt = {"h_pt", "rho_pt", "v_pt", "cp_pt", "cv_pt",
                                              "eta_pt", "nu_pt", "lam_pt", "pr_pt", "s_pt"};
const std::array<const char*, 11> water_ph = {"t_ph", "rho_ph", "v_ph", "cp_ph", "cv_ph", "eta_ph",
                                              "nu_ph", "lam_ph", "pr_ph", "s_ph", "x_ph"};
const std::array<const char*, 11> water_ps = {"t_ps", "h_ps", "rho_ps", "v_ps", "cp_ps", "cv_ps",
                                              "eta_ps", "nu_ps", "lam_ps", "pr_ps", "x_ps"};
const std::array<const char*, 11> water_px = {"t_px", "h_px", "rho_px", "v_px", "cp_px", "cv_px",
                                              "eta_px", "nu_px", "lam_px", "pr_px", "s_px"};
const std::array<const char*, 22> water_p = {"tsat_p", "h1_p",  "h2_p",   "rho1_p", "rho2_p", "v1_p",
                                             "v2_p",   "cp1_p", "cp2_p",  "cv1_p",  "cv2_p",  "eta1_p",
                                             "eta2_p", "nu1_p", "nu2_p",  "lam1_p", "lam2_p", "pr1_p",
                                             "pr2_p",  "s1_p",  "s2_p",   "sig_p"};
const std::array<const char*, 22> water_t = {"psat_t", "h1_t",  "h2_t",   "rho1_t", "rho2_t", "v1_t",
                                             "v2_t",   "cp1_t", "cp2_t",  "cv1_t",  "cv2_t",  "eta1_t",
                                             "eta2_t", "nu1_t", "nu2_t",  "lam1_t", "lam2_t", "pr1_t",
                                             "pr2_t",  "s1_t",  "s2_t",   "sig_t"};

// A gas property function: its name without the X/Y ending and whether it takes ash.
struct Gas {
    const char* name;
    char state;  // 't' temperature, 'h' enthalpy, 's' entropy
    bool ash;
};
const std::array<Gas, 30> gas = {{
    {"h_pt", 't', true},   {"rho_pt", 't', false}, {"v_pt", 't', false}, {"cp_pt", 't', true},
    {"cv_pt", 't', true},  {"eta_pt", 't', false}, {"nu_pt", 't', false}, {"lam_pt", 't', false},
    {"pr_pt", 't', true},  {"s_pt", 't', false},   {"t_ph", 'h', true},   {"rho_ph", 'h', true},
    {"v_ph", 'h', true},   {"cp_ph", 'h', true},   {"cv_ph", 'h', true},  {"eta_ph", 'h', true},
    {"nu_ph", 'h', true},  {"lam_ph", 'h', true},  {"pr_ph", 'h', true},  {"s_ph", 'h', true},
    {"t_ps", 's', false},  {"h_ps", 's', true},    {"rho_ps", 's', false}, {"v_ps", 's', false},
    {"cp_ps", 's', true},  {"cv_ps", 's', true},   {"eta_ps", 's', false}, {"nu_ps", 's', false},
    {"lam_ps", 's', false}, {"pr_ps", 's', true},
}};

const std::array<double, 12> pressures = {0.05, 1, 3.5, 10, 22, 50, 100, 165.3, 221, 300, 500, 800};
const std::array<double, 11> temperatures = {5, 20, 99.6, 150, 250, 350, 374, 400, 600, 800, 1200};
const std::array<const char*, 8> saturation_pressures = {"0.01", "0.5", "1", "5", "20", "80", "150", "210"};
const std::array<const char*, 6> saturation_temperatures = {"5", "50", "100", "200", "300", "360"};

// Blocks to the right of the per-row formulas (columns C to AF): each group's
// composition, shared compositions (names, then volume %) and the conversions.
constexpr int group_column = 40;        // AN: names, AO: percentages, AP: ash content
constexpr int constant_column = 44;     // AR:AS, typed in
constexpr int formula_column = 47;      // AU:AV, each percentage a formula
constexpr int failing_column = 50;      // AX:AY, summing to 104 %, then an unknown name
constexpr int conversion_column = 53;   // BA, writing into BB:BC

std::string range(int first_column, int first_row, int last_row) {
    return "$" + column(first_column) + "$" + std::to_string(first_row) + ":$" + column(first_column + 1) + "$" +
           std::to_string(last_row);
}

const std::string constant_composition = range(constant_column, 1, 4);
const std::string formula_composition = range(formula_column, 1, 4);
const std::string wrong_sum = range(failing_column, 1, 2);
const std::string unknown_component = range(failing_column, 3, 4);

struct Writer {
    std::ofstream& out;
    int formulas = 0;
    void put(int row, int col, const std::string& input) {
        out << column(col) << row << ": " << input << '\n';
        formulas += !input.empty() && input[0] == '=';
    }
};

std::string number(double x) {
    std::string text = std::to_string(x);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

void write_blocks(Writer& w) {
    const char* names[] = {"N2", "O2", "CO2", "H2O"};
    const char* constants[] = {"72", "4", "13", "11"};
    const std::string percentage = column(formula_column + 1), constant = column(constant_column + 1);
    const std::string formulas[] = {"=100-" + percentage + "2-" + percentage + "3-" + percentage + "4",
                                    "=" + constant + "2+1", "=tsat_p(1)/10+3", "=" + constant + "4-1"};
    const char* failing[][2] = {{"N2", "80"}, {"O2", "24"}, {"Xe", "50"}, {"N2", "50"}};
    for (int i = 0; i < 4; ++i) {
        w.put(i + 1, constant_column, names[i]);
        w.put(i + 1, constant_column + 1, constants[i]);
        w.put(i + 1, formula_column, names[i]);
        w.put(i + 1, formula_column + 1, formulas[i]);
        w.put(i + 1, failing_column, failing[i][0]);
        w.put(i + 1, failing_column + 1, failing[i][1]);
    }
    // Conversions on the main thread, writing where no formula reads.
    const std::string target = column(conversion_column + 1);
    w.put(1, conversion_column, "=X_Y(" + constant_composition + ";" + target + "1)");
    w.put(10, conversion_column, "=Y_X(" + formula_composition + ";" + target + "10)");
}

// The composition of a group of rows: names, percentages as formulas that read the
// group's later rows and a water function, and an ash content.
void write_group(Writer& w, int first) {
    const char* names[] = {"N2", "O2", "CO2", "H2O"};
    const std::string percentage = column(group_column + 1);
    const auto at = [&](int offset) { return std::to_string(first + offset); };
    const std::string formulas[] = {"=100-" + percentage + at(1) + "-" + percentage + at(2) + "-" + percentage + at(3),
                                    "=4+tsat_p(1)/100", "=12+A" + at(2) + "/1000", "=5+B" + at(3) + "/1000"};
    for (int i = 0; i < 4; ++i) {
        w.put(first + i, group_column, names[i]);
        w.put(first + i, group_column + 1, formulas[i]);
    }
    w.put(first, group_column + 2, "=A" + at(3) + "/10000");
}

void write_row(Writer& w, int row) {
    const std::string r = std::to_string(row);
    const double p = pressures[row % pressures.size()];
    const double t = temperatures[(row / 3) % temperatures.size()];
    w.put(row, 1, number(p));
    w.put(row, 2, number(t));
    int col = 3;
    const auto put = [&](const std::string& formula) { w.put(row, col++, formula); };

    // Water: four by (p, t), then by (p, h) and (p, s) from those, by (p, x) and on the
    // saturation line; the rotation reaches every function within a few rows.
    const std::string h_cell = column(col) + r;
    put("=h_pt(A" + r + ";B" + r + ")");
    const std::string s_cell = column(col) + r;
    put("=s_pt(A" + r + ";B" + r + ")");
    for (int k = 0; k < 3; ++k) {
        put(std::string("=") + water_pt[(row * 3 + k) % water_pt.size()] + "(A" + r + ";B" + r + ")");
        put(std::string("=") + water_ph[(row * 3 + k) % water_ph.size()] + "(A" + r + ";" + h_cell + ")");
        put(std::string("=") + water_ps[(row * 3 + k) % water_ps.size()] + "(A" + r + ";" + s_cell + ")");
        put(std::string("=") + water_px[(row * 3 + k) % water_px.size()] + "(" +
            saturation_pressures[(row + k) % saturation_pressures.size()] + ";" + number(((row + k) % 11) / 10.0) +
            ")");
        put(std::string("=") + water_p[(row * 3 + k) % water_p.size()] + "(" +
            saturation_pressures[(row + 2 * k) % saturation_pressures.size()] + ")");
        put(std::string("=") + water_t[(row * 3 + k) % water_t.size()] + "(" +
            saturation_temperatures[(row + k) % saturation_temperatures.size()] + ")");
    }

    // Gas: the composition of the row's group (formulas later in reading order for the
    // group's first row), a shared one, a name or none, in turn; enthalpy and entropy
    // first, from which the functions by (p, h) and (p, s) start.
    const int group = (row - 1) / group_rows * group_rows + 1;
    const std::string own = range(group_column, group, group + 3);
    const std::string compositions[] = {own, constant_composition, formula_composition, "\"FlueGas\"", ""};
    const std::string composition = compositions[row % 5];
    const char twin = row % 2 == 0 ? 'X' : 'Y';
    const std::string gh_cell = column(col) + r;
    put("=h_pt" + std::string(1, twin) + "(A" + r + ";B" + r + ";" + composition + ")");
    const std::string gs_cell = column(col) + r;
    put("=s_pt" + std::string(1, twin) + "(A" + r + ";B" + r + ";" + composition + ")");
    const std::string ashes[] = {"", "0.05", "$" + column(group_column + 2) + "$" + std::to_string(group),
                                 "A" + r + "/2000"};
    for (int k = 0; k < 6; ++k) {
        const Gas& g = gas[(row * 6 + k) % gas.size()];
        const std::string second = g.state == 't' ? "B" + r : g.state == 'h' ? gh_cell : gs_cell;
        std::string formula = "=" + std::string(g.name) + ((row + k) % 2 == 0 ? 'X' : 'Y') + "(A" + r + ";" + second + ";" +
                              compositions[(row + k) % 5];
        const std::string& ash = ashes[(row + k) % 4];
        if (g.ash && !ash.empty()) {
            formula += ";" + ash;
        }
        put(formula + ")");
    }
    put(std::string(row % 2 == 0 ? "=M_X(" : "=R_Y(") + composition + ")");

    // What goes wrong on plant sheets, one case in every row.
    const std::string failures[] = {
        "=h_pt(\"ten\";B" + r + ")",
        "=h_ptX(A" + r + ";B" + r + ";" + wrong_sum + ")",
        "=rho_ptY(A" + r + ";B" + r + ";" + unknown_component + ")",
        "=cp_phY(A" + r + ";1e6;\"Kryptonite\";0)",
        "=t_phX(1;-1000)",
        "=1/(A" + r + "-A" + r + ")",
        "=h_pt(-1;B" + r + ")",
        "=tsat_p(300)",
        "=nothing(A" + r + ")",
        "=" + h_cell + "&\" kJ/kg\"",
    };
    put(failures[row % std::size(failures)]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_large_sheet FILE\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    if (!out) {
        std::cerr << "generate_large_sheet: cannot write " << argv[1] << "\n";
        return 1;
    }
    out << "# Generated by generate_large_sheet: the recalculation tests' large sheet.\n";
    Writer w{out};
    write_blocks(w);
    for (int row = 1; row <= rows; ++row) {
        if ((row - 1) % group_rows == 0) {
            write_group(w, row);
        }
        write_row(w, row);
    }
    if (!out) {
        std::cerr << "generate_large_sheet: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << w.formulas << " formulas\n";
    return 0;
}
