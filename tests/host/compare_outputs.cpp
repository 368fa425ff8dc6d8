// Compares two outputs of kalvora-host line by line and field by field (fields are
// separated by tabs): numbers within a relative tolerance, everything else exactly.
//
//   compare_outputs [--tolerance REL] [--paths-by-name] EXPECTED ACTUAL
//
// --paths-by-name compares quoted paths by their file name without its extension, so
// that "/build/linux/Kalvora64.so" matches "Z:\build\win64\Kalvora64.xll".
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Opens in binary mode so that line ends arrive unchanged on each platform. `ok` tells whether the
// file could be opened, which separates an empty file (true, no lines) from an unreadable one
// (false, no lines).
std::vector<std::string> read_lines(const char* path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Removes the carriage return that getline leaves from a CRLF line end, so outputs written
        // on Windows and Linux compare equal.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Gives one field more than there are tabs: "a<tab>b<tab>" yields "a", "b" and an empty field, and
// an empty line yields one empty field.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        out.push_back(line.substr(start, tab - start));
    }
    out.push_back(line.substr(start));
    return out;
}

// The whole field must be a number: "1e5" is one, "12 bar" is not, since parsing stops before the
// end. from_chars ignores the locale, so the decimal separator is always a point.
std::optional<double> number(const std::string& field) {
    double x = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), x);
    if (field.empty() || r.ec != std::errc() || r.ptr != field.data() + field.size()) {
        return std::nullopt;
    }
    return x;
}

std::optional<std::string> path_name(const std::string& field) {
    // Both quotes and at least one separator are required, so ordinary quoted texts are still
    // compared exactly.
    if (field.size() < 2 || field.front() != '"' || field.back() != '"' ||
        field.find_first_of("/\\") == std::string::npos) {
        return std::nullopt;
    }
    std::string name = field.substr(field.find_last_of("/\\") + 1);
    // The closing quote is still the last character here, so there is something to remove even
    // when the path ends in a separator.
    name.pop_back();
    return name.substr(0, name.rfind('.'));
}

}  // namespace

// Exit status is 0 when all lines match, 1 when some differ, and 2 for wrong usage or an
// unreadable file.
int main(int argc, char** argv) {
    double tolerance = 1e-12;
    bool paths_by_name = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tolerance" && i + 1 < argc) {
            tolerance = std::stod(argv[++i]);
        } else if (a == "--paths-by-name") {
            paths_by_name = true;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) {
        std::cerr << "usage: compare_outputs [--tolerance REL] [--paths-by-name] EXPECTED ACTUAL\n";
        return 2;
    }
    bool ok_expected = false;
    bool ok_actual = false;
    const auto expected = read_lines(files[0], ok_expected);
    const auto actual = read_lines(files[1], ok_actual);
    if (!ok_expected || !ok_actual) {
        std::cerr << "compare_outputs: cannot read " << (ok_expected ? files[1] : files[0]) << "\n";
        return 2;
    }
    int differences = 0;
    double worst = 0;
    const auto report = [&](std::size_t line, const std::string& what) {
        // Prints the first 20 differences but counts them all, because the summary and the exit
        // status depend on the full number.
        if (++differences <= 20) {
            std::cerr << "line " << line + 1 << ": " << what << "\n";
        }
    };
    // Runs to the longer of the two files, so surplus lines on either side are reported as missing
    // or unexpected.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        if (i >= expected.size() || i >= actual.size()) {
            report(i, i >= expected.size() ? "unexpected: " + actual[i] : "missing: " + expected[i]);
            continue;
        }
        const auto e = fields(expected[i]);
        const auto a = fields(actual[i]);
        bool same = e.size() == a.size();
        for (std::size_t f = 0; same && f < e.size(); ++f) {
            // Equal text is accepted before any parsing, so "nan" matches "nan" although NaN is
            // not equal to itself.
            if (e[f] == a[f]) {
                continue;
            }
            const auto x = number(e[f]);
            const auto y = number(a[f]);
            if (x && y) {
                // Dividing by the larger magnitude makes the result independent of the order of
                // the files: 100 against 101 gives 1/101, about 0.0099. The floor of 1e-300 keeps
                // "0" against "0.0" from dividing zero by zero; that gives 0.
                const double relative = std::abs(*x - *y) / std::max({std::abs(*x), std::abs(*y), 1e-300});
                // Recorded before the verdict, so the summary also shows how near the accepted
                // numbers came to the tolerance.
                worst = std::max(worst, relative);
                same = relative <= tolerance;
            } else if (paths_by_name && path_name(e[f]) && path_name(a[f])) {
                same = path_name(e[f]) == path_name(a[f]);
            } else {
                same = false;
            }
        }
        if (!same) {
            report(i, "expected: " + expected[i] + "\n        actual:   " + actual[i]);
        }
    }
    std::cerr << expected.size() << " lines, " << differences << " differing, worst relative difference of numbers "
              << worst << "\n";
    return differences == 0 ? 0 : 1;
}
