// Writes the function reference, one HTML page per language, from what the add-in
// registers (names, argument names, the function wizard's help texts, exactly as Excel
// receives them), the prose of reference.txt (formulations, ranges of validity, error
// conditions, family overviews; {=formula} in it stands for the formula's value) and one
// example per function, calculated by the add-in through the host while the page is
// written.
//
//   write_reference ADDIN PROSE MESSAGES LANGUAGE(en|ru) OUT.html [--sheet SHEET] [--charts DIR]
//                   [--accuracy CHECKS]
//
// MESSAGES is the message catalogue's source, whose texts stand for {NNNN} in the
// prose; SHEET gives the example formulas cells to refer to; DIR is the charts' folder
// as the page refers to it; CHECKS holds the published values the accuracy section
// compares the add-in with (every deviation in it is calculated here, through the host).
//
// Formulas are written as each language's Excel takes them: English with "," between
// arguments and a decimal point, Russian with ";" and a decimal comma.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/automation.h"
#include "host/evaluate.h"
#include "host/sheet_file.h"
#include "host/text.h"
#include "release/tool_common.h"

namespace {

// The prose: "key<TAB>English<TAB>Russian" lines; a key given on several lines gathers
// several paragraphs (or table rows: a text beginning with "|").
using Prose = std::map<std::string, std::vector<std::string>>;

// The texts of the message catalogue ("id<TAB>English<TAB>Russian") in one language.
bool read_messages(const std::string& path, bool russian, std::map<std::string, std::string>& messages) {
    // This reader is lenient: a line without two tabs is skipped, and when an id occurs twice the
    // later text replaces the earlier one.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find('\t');
        // A line with no first tab gets npos for second as well, so the one test below rejects
        // lines with no tab and lines with a single tab.
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos) {
            messages[line.substr(0, first)] =
                russian ? line.substr(second + 1) : line.substr(first + 1, second - first - 1);
        }
    }
    // A file that cannot be opened gives no lines, so an empty map stands for that failure too.
    // This holds because main passes in an empty map.
    return !messages.empty();
}

// {NNNN} becomes the catalogue text of message NNNN, in double quotes as the cell shows it.
bool insert_messages(std::string& text, const std::map<std::string, std::string>& messages) {
    // Exactly four digits between braces match, so a {=formula} passes through here untouched and
    // waits for insert_values.
    static const std::regex reference(R"(\{([0-9]{4})\})");
    std::string out;
    auto begin = text.cbegin();
    // The match m and begin are iterators into text, so text must not change inside the loop; the
    // result grows in out and replaces text at the end. The catalogue text put in is not searched
    // again, and on a missing message text keeps its old contents.
    for (std::smatch m; std::regex_search(begin, text.cend(), m, reference); begin = m.suffix().first) {
        const auto it = messages.find(m[1]);
        if (it == messages.end()) {
            std::cerr << "no catalogue message " << m[1] << "\n";
            return false;
        }
        out.append(begin, m[0].first);
        out += "\"" + it->second + "\"";
    }
    out.append(begin, text.cend());
    text = out;
    return true;
}

// Unlike read_messages this reader is strict: the first malformed line or unknown message number
// ends it with false. The catalogue must be read before, because message references are replaced
// line by line here. Formula values cannot be filled in yet, as they need the loaded add-in.
bool read_prose(const std::string& path, bool russian, const std::map<std::string, std::string>& messages,
                Prose& prose) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file is opened in binary mode, so the carriage return of a CRLF line end is still
        // there and would otherwise end up in the last column's text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        // Exactly two tabs are required. A third one would make it unclear where the Russian text
        // begins, so it is refused instead of being taken as part of the text.
        if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) {
            std::cerr << path << ":" << number << ": not \"key<TAB>English<TAB>Russian\"\n";
            return false;
        }
        // For a line with key "intro" and English "Hello" the tabs are at 5 and 11: the English
        // text is 11 - 5 - 1 = 5 characters from position 6, the Russian one everything from
        // position 12.
        std::string text = russian ? line.substr(second + 1) : line.substr(first + 1, second - first - 1);
        if (!insert_messages(text, messages)) {
            return false;
        }
        // Repeated keys append in file order, which is the order of paragraphs and table rows on
        // the page. A key comes into being together with its first text, so a list found in the
        // map has at least one element and front() on it is valid.
        prose[line.substr(0, first)].push_back(text);
    }
    return true;
}

// Works in one pass over the bytes, so the ampersand of an entity it has just added is not escaped
// again, and UTF-8 sequences go through unchanged. Quotes are covered as well, because the result
// is also used inside double-quoted attributes such as alt.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Numbers in a formula or value as a Russian Excel shows them: a decimal comma.
std::string localise_numbers(const std::string& text, bool russian) {
    if (!russian) {
        return text;
    }
    std::string out = text;
    // Quotes switch the conversion off and on, so a text inside a formula keeps its points. A
    // point changes only between two digits: 1.5 becomes 1,5, while a full stop after a word or at
    // the end of the text stays.
    bool quoted = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && out[i] == '.' && i > 0 && i + 1 < out.size() && std::isdigit(static_cast<unsigned char>(out[i - 1])) &&
                   std::isdigit(static_cast<unsigned char>(out[i + 1]))) {
            out[i] = ',';
        }
    }
    return out;
}

// A formula in the notation of the page's Excel: English separates arguments with ",",
// Russian with ";" (and writes numbers with a decimal comma). The sources write ";".
bool page_russian = false;

// The default argument is evaluated at each call, so callers that leave it out get the language
// main has stored by then. In English h_pt(1.5;100) becomes h_pt(1.5,100); in Russian the
// separators stay and it becomes h_pt(1,5;100). A semicolon inside quotes is text and is kept.
std::string excel_notation(const std::string& formula, bool russian = page_russian) {
    if (russian) {
        return localise_numbers(formula, true);
    }
    std::string out;
    bool quoted = false;
    for (char c : formula) {
        if (c == '"') {
            quoted = !quoted;
        }
        out += (c == ';' && !quoted) ? ',' : c;
    }
    return out;
}

// Escaped text with `code` spans; a code span that calls a function is a formula.
std::string inline_markup(std::string_view text) {
    // The text is collected in part and written out at each backtick, when the flag code still
    // tells which kind of stretch has just ended. In English `h_pt(1;20)` is shown as h_pt(1,20),
    // because the parenthesis marks it as a call; a code span without one is only escaped.
    std::string out;
    bool code = false;
    std::string part;
    for (char c : text) {
        if (c == '`') {
            out += escape(code && part.find('(') != std::string::npos ? excel_notation(part) : part);
            part.clear();
            out += code ? "</code>" : "<code>";
            code = !code;
        } else {
            part += c;
        }
    }
    out += escape(part);
    // A span left open at the end of the text is closed here, so that the code element does not
    // run on into the rest of the page.
    if (code) {
        out += "</code>";
    }
    return out;
}

// Spaces around a part are trimmed, tabs are not. Empty parts in the middle are kept, so "a;;b"
// gives three parts and positions stay aligned; an empty part after the last separator is dropped,
// and an empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        const auto b = part.find_first_not_of(' ');
        const auto e = part.find_last_not_of(' ');
        parts.push_back(b == std::string::npos ? "" : part.substr(b, e - b + 1));
    }
    return parts;
}

// Paragraphs and tables ("|a|b|" rows, the first one the heading) of one prose key.
std::string blocks(const std::vector<std::string>& texts) {
    // Consecutive texts beginning with a bar form one table. Any other text closes it, so a later
    // run of rows starts a new table with a heading row of its own.
    std::string out;
    bool in_table = false;
    bool heading = false;
    for (const std::string& t : texts) {
        if (!t.empty() && t[0] == '|') {
            if (!in_table) {
                out += "<table>\n";
                in_table = true;
                heading = true;
            }
            // The outer bars are taken off before splitting: "|a|b|" has five characters, and the
            // three from position 1 are "a|b". The closing bar may be missing, and a lone "|"
            // leaves an empty string and so a row without cells.
            std::vector<std::string> cells = split(t.substr(1, t.size() > 1 && t.back() == '|' ? t.size() - 2 : t.npos), '|');
            out += "<tr>";
            for (const std::string& c : cells) {
                out += (heading ? "<th>" : "<td>") + inline_markup(c) + (heading ? "</th>" : "</td>");
            }
            out += "</tr>\n";
            heading = false;
            continue;
        }
        if (in_table) {
            out += "</table>\n";
            in_table = false;
        }
        out += "<p>" + inline_markup(t) + "</p>\n";
    }
    // When the last text is a table row, no paragraph follows to close the table, so it is closed
    // here.
    if (in_table) {
        out += "</table>\n";
    }
    return out;
}

// Access to the prose by key. It holds a reference, so the prose must outlive it, and changes made
// to the prose later are seen through it. find is for optional keys and returns null; first and
// text are for required ones and end the program.
struct Page {
    const Prose& prose;

    const std::vector<std::string>* find(const std::string& key) const {
        const auto it = prose.find(key);
        return it == prose.end() ? nullptr : &it->second;
    }
    // The first key of `keys` that the prose has; exits when none has it, so that a
    // function the prose does not cover fails the build.
    const std::vector<std::string>& first(std::initializer_list<std::string> keys) const {
        // The order of the keys is the order of preference, so callers list the most specific key
        // first and the general fallback last.
        for (const std::string& k : keys) {
            if (const auto* t = find(k)) {
                return *t;
            }
        }
        std::cerr << "reference.txt has none of:";
        for (const std::string& k : keys) {
            std::cerr << ' ' << k;
        }
        std::cerr << "\n";
        std::exit(3);
    }
    // Gives the first paragraph only; a key with several paragraphs has to go through first and
    // blocks to be shown whole.
    std::string text(const std::string& key) const { return first({key}).front(); }
};

// What a function's name says: its family (domain and state) and its property.
struct Parts {
    std::string domain;    // water, gas, composition, medium
    std::string property;  // h, rho, …, tsat, psat, sig, M, R, X_Y, loadCmp
    std::string phase;     // "1" saturated liquid, "2" saturated vapour, else empty
    std::string state;     // pt, ph, ps, px, p, t for water; pt, ph, ps for gas
    std::string section;   // the heading the function is listed under (family: water/pt)
};

// Examples: s1_t is water, property s, phase 1, state t, listed under water/t; h_ptX is gas,
// property h, state pt, listed under gas/pt. The final X or Y keeps gas names out of the water
// pattern. The results choose the prose keys and the page's headings, so a function with a new
// form of name needs a pattern here.
std::optional<Parts> parse_name(const std::string& name) {
    static const std::regex water(R"(^(h|rho|v|cp|cv|eta|nu|lam|pr|s|t|x|sig|tsat|psat)([12]?)_(pt|ph|ps|px|p|t)$)");
    static const std::regex gas(R"(^(h|rho|v|cp|cv|eta|nu|lam|pr|s|t)_(pt|ph|ps)[XY]$)");
    static const std::regex composition(R"(^(M|R)_[XY]$|^(X_Y|Y_X)$)");
    std::smatch m;
    if (name == "loadCmp" || name == "saveCmp") {
        return Parts{"medium", name, "", "", "medium"};
    }
    if (std::regex_match(name, m, composition)) {
        // The composition pattern has two alternatives with a group each: M_X fills the first
        // group with M, X_Y fills the second with the whole name.
        const std::string property = m[1].matched ? m[1].str() : m[2].str();
        return Parts{"composition", property, "", "", "composition"};
    }
    if (std::regex_match(name, m, gas)) {
        return Parts{"gas", m[1], "", m[2], "gas/" + m[2].str()};
    }
    if (std::regex_match(name, m, water)) {
        Parts p{"water", m[1], m[2], m[3], "water/" + m[3].str()};
        // The sig functions share one section whatever their state is. The state itself stays in
        // the parts, since the lookup of arguments and examples still uses it.
        if (p.property == "sig") {
            p.section = "water.sig";
        }
        return p;
    }
    // main treats an unrecognised name as an error and stops, so a registered function cannot be
    // left out of the page unnoticed.
    return std::nullopt;
}

// {=formula} in the prose becomes the formula's value as the add-in calculates it now.
bool insert_values(Prose& prose, Host& host, bool russian) {
    // A formula runs from the equals sign to the first closing brace, so it cannot contain one
    // itself. It is written in the sources' notation, with semicolons and decimal points, whatever
    // the page's language; only the resulting value is localised.
    static const std::regex formula(R"(\{(=[^}]*)\})");
    for (auto& [key, texts] : prose) {
        for (std::string& text : texts) {
            std::string out;
            auto begin = text.cbegin();
            // As in insert_messages, the iterators point into text, which is therefore replaced
            // after the loop. Here text is a reference into the map, so the assignment changes the
            // prose itself.
            for (std::smatch m; std::regex_search(begin, text.cend(), m, formula); begin = m.suffix().first) {
                const Evaluation e = evaluate_formula(host, m[1].str());
                if (!e.message.empty()) {
                    std::cerr << key << ": " << m[1] << " fails in the host: " << e.message << "\n";
                    return false;
                }
                out.append(begin, m[0].first);
                out += localise_numbers(format_value(e.value), russian);
            }
            out.append(begin, text.cend());
            text = out;
        }
    }
    return true;
}

// The positions used in this program are 2 for the type text, 3 for the function's name, 4 for the
// argument names joined by semicolons, 9 for the function's help, and from 10 on the help of the
// arguments in order.
std::string registered(const RegisteredFunction& r, std::size_t index) {
    return to_utf8(registration_text(r, index));
}

// The example formula of a function: its own, or its family's arguments cut to the
// function's arity.
std::string example_formula(const Page& page, const std::string& name, const Parts& parts, int arity) {
    // An example written for this very function is taken as it stands, without fitting it to the
    // arity.
    if (const auto* own = page.find("example." + name)) {
        return own->front();
    }
    const std::string key = parts.domain == "water" && parts.property == "sig" ? "example.water." + parts.state
                                                                                   : "example." + parts.domain + "." + parts.state;
    std::vector<std::string> arguments = split(page.first({key}).front(), ';');
    // The minimum makes this a cut and never an extension: three family arguments and an arity of
    // 2 leave the first two, while a shorter list stays as it is. split does not know about
    // quotes, so a family argument must not contain a semicolon.
    arguments.resize(std::min<std::size_t>(arguments.size(), static_cast<std::size_t>(arity)));
    std::string formula = "=" + name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        formula += (i ? ";" : "") + arguments[i];
    }
    return formula + ")";
}


// Numbers of the computed tables: `digits` significant digits, in the page's notation.
std::string number(double x, int digits, bool power_below_one_percent = false) {
    // Small deviations can be forced into powers of ten: 0.00123 with two digits prints as
    // 1.2e-03, one digit before the point and digits - 1 after it. Otherwise %g decides, and
    // 1234567 with six digits comes out as 1.23457e+06. Zero is exempt, having no useful exponent.
    char buffer[64];
    const bool power = power_below_one_percent && x != 0 && std::fabs(x) < 0.01;
    std::snprintf(buffer, sizeof buffer, power ? "%.*e" : "%.*g", power ? digits - 1 : digits, x);
    std::string text = buffer;
    if (text.find('e') != std::string::npos) {  // 1.2e-05 → 1.2·10⁻⁵
        static const char* superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
        const auto e = text.find('e');
        // stoi reads the sign and drops the leading zeros, so "+06" gives 6 and "-03" gives -3.
        // The digits are then taken from the absolute value, because the table of superscripts has
        // no sign.
        const int exponent = std::stoi(text.substr(e + 1));
        std::string power = exponent < 0 ? "⁻" : "";
        for (char c : std::to_string(std::abs(exponent))) {
            power += superscripts[c - '0'];
        }
        text = text.substr(0, e) + "·10" + power;
    }
    return localise_numbers(text, page_russian);
}

// A number with a fixed count of decimals, in the page's notation.
std::string fixed(double x, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return localise_numbers(buffer, page_russian);
}

// The cells are inserted as finished HTML, so the caller must have escaped them or passed them
// through inline_markup. Escaping here would destroy the code elements several callers put in.
std::string table_row(const std::vector<std::string>& cells, bool heading = false) {
    std::string out = "<tr>";
    for (const std::string& c : cells) {
        out += (heading ? "<th>" : "<td>") + c + (heading ? "</th>" : "</td>");
    }
    return out + "</tr>\n";
}

// The value of a formula as a number; NaN for anything else (an error, a text).
double calculate(Host& host, Sheet& sheet, const std::string& formula) {
    // The formula must be in the sources' notation in both languages. Since an error comes back as
    // NaN, callers test for it with isnan or rely on a comparison with NaN being false.
    const Evaluation e = evaluate_formula(host, sheet, formula);
    return e.value.kind == ValueKind::number ? e.value.number : std::nan("");
}

// Builds formulas such as =h_pt(1.5;100) for the host, not for display. Arguments are rounded to
// 12 significant digits, so two numbers that agree to that many digits give the same formula, and
// a searched pressure cannot be refined beyond that.
std::string formula_text(const std::string& name, std::initializer_list<double> arguments) {
    std::string f = "=" + name + "(";
    bool first = true;
    for (double a : arguments) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.12g", a);
        f += (first ? "" : ";") + std::string(buffer);
        first = false;
    }
    return f + ")";
}

// The built-in mixtures as the add-in defines them: their mass and volume compositions
// (laid out by X_Y and Y_X), molar mass and gas constant.
std::string mixtures_table(Host& host, const Page& page) {
    std::string out = "<table class=\"mixtures\">\n" +
                      table_row({inline_markup(page.text("mixtures.name")), inline_markup(page.text("mixtures.mass")),
                                 inline_markup(page.text("mixtures.volume")), inline_markup(page.text("mixtures.M")),
                                 inline_markup(page.text("mixtures.R"))},
                                true);
    for (const char* mixture : {"DryAir", "Air", "FlueGas", "NaturalGas"}) {
        std::vector<std::string> compositions;
        // The order sets the columns: the result of X_Y goes under the mass heading and that of
        // Y_X under the volume heading.
        for (const char* conversion : {"X_Y", "Y_X"}) {
            // A new sheet for each conversion, so that rows of a longer composition written
            // earlier cannot be read as part of this one.
            Sheet sheet;
            start_automation(sheet);
            // The function is called as from cell B1 for what it writes into the sheet; its own
            // return value is not used. The composition is read back after automation has stopped,
            // from row 2 down, with names in column 2 and shares in column 3.
            evaluate_formula(host, sheet, std::string("=") + conversion + "(\"" + mixture + "\")", cell("B1"));
            stop_automation();
            std::string list;
            for (int row = 2;; ++row) {
                const auto name = sheet.cells.find(CellAddress{row, 2});
                const auto share = sheet.cells.find(CellAddress{row, 3});
                // The first row that is not a text followed by a number ends the list, so the
                // number of components need not be known.
                if (name == sheet.cells.end() || share == sheet.cells.end() || name->second.value.kind != ValueKind::text ||
                    share->second.value.kind != ValueKind::number) {
                    break;
                }
                // Russian numbers contain a comma, so the components are separated by semicolons
                // there; in English a comma is clear enough.
                list += (list.empty() ? "" : page_russian ? "; " : ", ") + to_utf8(name->second.value.text) + " " +
                        fixed(share->second.value.number, 2);
            }
            // Ends the build instead of printing a mixture with an empty cell.
            if (list.empty()) {
                std::cerr << conversion << "(\"" << mixture << "\") wrote no composition\n";
                std::exit(3);
            }
            compositions.push_back(list);
        }
        Sheet sheet;
        const std::string quoted = std::string("(\"") + mixture + "\")";
        out += table_row({"<code>" + std::string(mixture) + "</code>", compositions[0], compositions[1],
                          number(calculate(host, sheet, "=M_X" + quoted), 6),
                          number(calculate(host, sheet, "=R_X" + quoted), 6)});
    }
    return out + "</table>\n";
}

// Keeps the largest deviation of a group, where it occurred and how many were added. worst starts
// below zero so that a first deviation of exactly 0 still records its place; among equal
// deviations the earliest place stays. Callers pass absolute values, since signed ones would hide
// large negative deviations.
struct Deviation {
    double worst = -1;
    std::string at;
    int count = 0;
    void add(double deviation, const std::string& where) {
        ++count;
        if (deviation > worst) {
            worst = deviation;
            at = where;
        }
    }
};

// The accuracy section: the add-in against published values, round trips, the
// saturation band and the gas transport estimates, all calculated now.
std::string accuracy_section(Host& host, const Page& page, const std::string& checks_path) {
    // Works in two stages: the whole checks file is read first and gathered into groups and
    // finished table rows, then the page text is put together. The lines of the file may therefore
    // mix their kinds freely. The round trips and the saturation band need no published values and
    // are calculated during the second stage.
    std::ifstream in(checks_path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << checks_path << "\n";
        std::exit(2);
    }
    // One sheet serves all formulas of this section. Its cells A1:B3 are the composition the flue
    // gas formulas refer to, so they must be filled before the first line is read; the shares add
    // up to 100.
    Sheet sheet;
    // The flue gas of the handbook, by volume.
    set_cell(sheet, cell("A1"), "CO2");
    set_cell(sheet, cell("B1"), "13");
    set_cell(sheet, cell("A2"), "H2O");
    set_cell(sheet, cell("B2"), "11");
    set_cell(sheet, cell("A3"), "N2");
    set_cell(sheet, cell("B3"), "76");

    std::map<std::string, Deviation> groups;
    // The map sorts its groups by name, so the order in which they first appear in the file, which
    // is the order of the table, is kept separately.
    std::vector<std::string> group_order;
    std::string region3;
    std::map<std::string, std::string> gas_rows;
    std::map<std::string, Deviation> gas_worst;
    const auto t = [&](const std::string& key) { return inline_markup(page.text(key)); };
    const auto group = [&](const std::string& name) -> Deviation& {
        if (groups.find(name) == groups.end()) {
            group_order.push_back(name);
        }
        return groups[name];
    };
    // Ends the program, so the code after a call to it can count on having a number.
    const auto fail = [&](const std::string& what) {
        std::cerr << checks_path << ": " << what << " has no value in the add-in\n";
        std::exit(3);
    };
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A line is accepted below by its first field together with its field count. split drops
        // an empty last field, so a line whose last value is missing has one field too few and is
        // refused.
        std::vector<std::string> f = split(line, '\t');
        if (f[0] == "check" && f.size() == 4) {
            const double value = calculate(host, sheet, f[2]);
            const double published = std::stod(f[3]);
            if (std::isnan(value)) {
                fail(f[2]);
            }
            // The deviation is relative: 1.0002 against a published 1 gives 0.0002, shown as
            // 2.0·10⁻⁴. A published value must therefore not be zero.
            const double deviation = std::fabs(value / published - 1);
            group(f[1]).add(deviation, "<code>" + escape(excel_notation(f[2].substr(1))) + "</code>");
            // Points of the group r3 count in the summary like the others and also get a row each
            // in a table of their own, where the deviation keeps its sign.
            if (f[1] == "r3") {
                region3 += table_row({"<code>" + escape(excel_notation(f[2])) + "</code>", number(value, 9),
                                      number(published, 9), number(value / published - 1, 2, true)});
            }
        } else if (f[0] == "viscosity" && f.size() == 4) {
            // The pressure at which IF97 gives the density of the check value, by bisection.
            const double rho = std::stod(f[1]), temperature = std::stod(f[2]), published = std::stod(f[3]);
            double low = 0.00611213, high = temperature > 800 ? 500 : 1000;
            const double psat = calculate(host, sheet, formula_text("psat_t", {temperature}));
            const bool liquid = rho > 322 && temperature < 373.946;
            // At the saturation pressure the density jumps between vapour and liquid, so the
            // search is confined to the side the wanted density lies on: just above psat for the
            // liquid, just below it for the vapour. The small factor keeps the end of the interval
            // off the saturation line. Where psat_t has no value, the full interval stays.
            if (!std::isnan(psat)) {
                (liquid ? low : high) = psat * (liquid ? 1.0000001 : 0.9999999);
            }
            // Density grows with pressure at constant temperature, so a density that is too low
            // moves the lower end up. A call without a value compares as false and moves the upper
            // end down. Halving 1000 bar 40 times leaves about 1e-9 bar; the relative width
            // normally ends the loop, and 200 is its upper limit.
            for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
                const double middle = 0.5 * (low + high);
                (calculate(host, sheet, formula_text("rho_pt", {middle, temperature})) < rho ? low : high) = middle;
            }
            const double p = 0.5 * (low + high);
            const double found = calculate(host, sheet, formula_text("rho_pt", {p, temperature}));
            const double value = calculate(host, sheet, formula_text("eta_pt", {p, temperature}));
            // The search ends with some pressure in any case, so the density there is checked
            // against the wanted one to 1e-9. The comparison is negated so that a NaN density, for
            // which it is false, counts as a failure too.
            if (std::isnan(value) || !(std::fabs(found / rho - 1) < 1e-9)) {
                fail("eta_pt at " + f[1] + " kg/m³, " + f[2] + " °C");
            }
            group("eta").add(std::fabs(value / published - 1),
                             "ρ = " + number(rho, 6) + (page_russian ? " кг/м³, t = " : " kg/m³, t = ") + number(temperature, 6) + " °C");
        } else if (f[0] == "handbook" && f.size() == 5) {
            const double temperature = std::stod(f[2]), eta = std::stod(f[3]), lambda = std::stod(f[4]);
            // Air leaves the composition out and uses the X functions; another gas uses the Y
            // functions with the cells filled above. At 100 °C this gives =eta_ptX(1.01325;100)
            // and =eta_ptY(1.01325;100;A1:B3). The temperature goes in as the file writes it.
            const std::string gas = f[1] == "air" ? "" : ";A1:B3";
            const std::string suffix = f[1] == "air" ? "X" : "Y";
            const double our_eta = calculate(host, sheet, "=eta_pt" + suffix + "(1.01325;" + f[2] + gas + ")");
            const double our_lambda = calculate(host, sheet, "=lam_pt" + suffix + "(1.01325;" + f[2] + gas + ")");
            if (std::isnan(our_eta) || std::isnan(our_lambda)) {
                fail(f[1] + " at " + f[2] + " °C");
            }
            // Percentages with their sign, so the rows show whether the add-in lies above or below
            // the handbook: 2.04 against 2 is 2.0. The summary of worst cases takes the absolute
            // values.
            const double d_eta = 100 * (our_eta / eta - 1), d_lambda = 100 * (our_lambda / lambda - 1);
            gas_rows[f[1]] += table_row({fixed(temperature, 0), number(our_eta, 4), number(eta, 4), fixed(d_eta, 1),
                                         number(our_lambda, 4), number(lambda, 4), fixed(d_lambda, 1)});
            const std::string at = fixed(temperature, 0) + " °C";
            gas_worst[f[1] + ".eta"].add(std::fabs(d_eta), at);
            gas_worst[f[1] + ".lam"].add(std::fabs(d_lambda), at);
        } else {
            // An unknown kind or a wrong number of fields stops the build, so a mistyped check
            // cannot drop out of the comparison silently.
            std::cerr << checks_path << ": cannot read the line: " << line << "\n";
            std::exit(2);
        }
    }

    std::string out = "<h2 id=\"accuracy\">" + t("accuracy.title") + "</h2>\n" + blocks(page.first({"accuracy.text"}));
    out += "<h3 id=\"accuracy-if97\">" + t("accuracy.if97.title") + "</h3>\n" + blocks(page.first({"accuracy.if97.text"}));
    out += "<table class=\"accuracy\">\n" +
           table_row({t("accuracy.label.group"), t("accuracy.label.points"), t("accuracy.label.worst"),
                      t("accuracy.label.at")},
                     true);
    // A group's name in the checks file is also the end of a prose key, so a new group needs its
    // text accuracy.group.NAME; without it text ends the program.
    for (const std::string& name : group_order) {
        const Deviation& d = groups[name];
        out += table_row({t("accuracy.group." + name), std::to_string(d.count), number(d.worst, 2, true), d.at});
    }
    out += "</table>\n";

    out += "<h3 id=\"accuracy-region3\">" + t("accuracy.region3.title") + "</h3>\n" +
           blocks(page.first({"accuracy.region3.text"}));
    out += "<table class=\"accuracy\">\n" +
           table_row({t("accuracy.label.formula"), t("accuracy.label.addin"), t("accuracy.label.published"),
                      t("accuracy.label.deviation")},
                     true) +
           region3 + "</table>\n";

    // Round trips over a grid of the range of validity.
    static const double pressures[] = {0.01, 0.1, 1, 5, 10, 20, 50, 100, 150, 200, 220, 250, 300, 400, 500, 700, 1000};
    Deviation by_enthalpy, by_entropy;
    for (double p : pressures) {
        // The step depends on the current temperature: 1, 4, 7 and so on to 799, then 802, 852 and
        // on to 1952, which is 291 temperatures for each of the 17 pressures.
        for (double temperature = 1; temperature <= 2000; temperature += temperature < 800 ? 3 : 50) {
            const double h = calculate(host, sheet, formula_text("h_pt", {p, temperature}));
            const double s = calculate(host, sheet, formula_text("s_pt", {p, temperature}));
            // States for which the add-in gives no enthalpy or entropy by p and t are left out and
            // not counted, so the grid may reach beyond the range of validity.
            if (std::isnan(h) || std::isnan(s)) {
                continue;
            }
            const std::string at = "p = " + number(p, 6) + (page_russian ? " бар, t = " : " bar, t = ") + number(temperature, 6) + " °C";
            // The deviation is a temperature difference in kelvins, not a relative one.
            // formula_text passes h and s on with 12 digits, so that rounding is part of the
            // result.
            by_enthalpy.add(std::fabs(calculate(host, sheet, formula_text("t_ph", {p, h})) - temperature), at);
            by_entropy.add(std::fabs(calculate(host, sheet, formula_text("t_ps", {p, s})) - temperature), at);
        }
    }
    out += "<h3 id=\"accuracy-round-trips\">" + t("accuracy.trips.title") + "</h3>\n" +
           blocks(page.first({"accuracy.trips.text"}));
    out += "<table class=\"accuracy\">\n" +
           table_row({t("accuracy.label.trip"), t("accuracy.label.states"), t("accuracy.label.worst_k"),
                      t("accuracy.label.at")},
                     true) +
           table_row({"<code>" + escape(excel_notation("t_ph(p;h_pt(p;t))")) + "</code>", std::to_string(by_enthalpy.count),
                      number(by_enthalpy.worst, 2), by_enthalpy.at}) +
           table_row({"<code>" + escape(excel_notation("t_ps(p;s_pt(p;t))")) + "</code>", std::to_string(by_entropy.count),
                      number(by_entropy.worst, 2), by_entropy.at}) +
           "</table>\n";

    // The saturation band: within 1e-4 bar of the saturation pressure a state by p and t
    // has no single phase.
    out += "<h3 id=\"accuracy-saturation-band\">" + t("accuracy.band.title") + "</h3>\n" +
           blocks(page.first({"accuracy.band.text"}));
    out += "<table class=\"accuracy\">\n" +
           table_row({t("accuracy.label.p"), t("accuracy.label.ts"), t("accuracy.label.band"), t("accuracy.label.inside")},
                     true);
    for (double p : {0.01, 0.1, 1.0, 10.0, 100.0, 200.0}) {
        const double ts = calculate(host, sheet, formula_text("tsat_p", {p}));
        // The band is fixed in pressure, and these two differences turn it into temperature: how
        // far tsat_p moves when the pressure changes by 1e-4 bar either way. The lowest pressure,
        // 0.01, becomes 0.0099 and so stays positive.
        const double above = calculate(host, sheet, formula_text("tsat_p", {p + 1e-4})) - ts;
        const double below = ts - calculate(host, sheet, formula_text("tsat_p", {p - 1e-4}));
        const double band = std::max(above, below);
        // The table shows the wider half of the band, but the sample state uses 0.4 of the
        // narrower one. It thus lies clearly inside the band, even if the two halves differ.
        const std::string inside = formula_text("h_pt", {p, ts + 0.4 * std::min(above, below)});
        // Evaluated directly and not through calculate, because the table is to show what the
        // add-in answers there, and calculate would reduce an error to NaN.
        const Evaluation e = evaluate_formula(host, sheet, inside);
        out += table_row({number(p, 6), number(ts, 6), "± " + number(band, 2),
                          "<code>" + escape(excel_notation(inside)) + "</code> → <code>" +
                              escape(localise_numbers(format_value(e.value), page_russian)) + "</code>"});
    }
    out += "</table>\n";

    out += "<h3 id=\"accuracy-gas\">" + t("accuracy.gas.title") + "</h3>\n" + blocks(page.first({"accuracy.gas.text"}));
    const std::vector<std::string> gas_heading = {t("accuracy.label.t"),      t("accuracy.label.eta_addin"),
                                                  t("accuracy.label.eta_book"), t("accuracy.label.dev"),
                                                  t("accuracy.label.lam_addin"), t("accuracy.label.lam_book"),
                                                  t("accuracy.label.dev")};
    // These names must match the second field of the handbook lines, under which the rows were
    // collected. They also choose the prose for the captions.
    for (const char* gas : {"air", "flue"}) {
        out += "<p>" + t(std::string("accuracy.gas.") + gas) + "</p>\n<table class=\"accuracy\">\n" +
               table_row(gas_heading, true) + gas_rows[gas] + "</table>\n";
    }
    out += "<table class=\"accuracy\">\n" +
           table_row({t("accuracy.label.gas"), t("accuracy.label.worst_eta"), t("accuracy.label.worst_lam")}, true);
    for (const char* gas : {"air", "flue"}) {
        const Deviation& e = gas_worst[std::string(gas) + ".eta"];
        const Deviation& l = gas_worst[std::string(gas) + ".lam"];
        out += table_row({t(std::string("accuracy.gas.name.") + gas), fixed(e.worst, 1) + " % (" + e.at + ")",
                          fixed(l.worst, 1) + " % (" + l.at + ")"});
    }
    out += "</table>\n" + blocks(page.first({"accuracy.gas.sources"}));
    out += "<h3 id=\"accuracy-quality\">" + t("accuracy.quality.title") + "</h3>\n" +
           blocks(page.first({"accuracy.quality.text"}));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: write_reference ADDIN PROSE MESSAGES en|ru OUT.html [--sheet SHEET] [--charts DIR]"
                     " [--accuracy CHECKS]\n";
        return 1;
    }
    const std::string addin = argv[1], prose_path = argv[2], messages_path = argv[3], language = argv[4],
                      out_path = argv[5];
    std::string sheet_path, charts = "../charts", checks_path;
    // Options come in pairs of name and value after the five positional arguments, hence the step
    // of two. The charts folder is not opened here; it just goes into the links of the page.
    for (int i = 6; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sheet") {
            sheet_path = argv[i + 1];
        } else if (option == "--charts") {
            charts = argv[i + 1];
        } else if (option == "--accuracy") {
            checks_path = argv[i + 1];
        }
    }
    const bool russian = language == "ru";
    // Must be set before any text is formatted, as excel_notation, number and fixed read it.
    page_russian = russian;
    Prose prose;
    std::map<std::string, std::string> messages;
    if (language != "en" && !russian) {
        std::cerr << "the language is en or ru\n";
        return 1;
    }
    if (!read_messages(messages_path, russian, messages)) {
        std::cerr << "cannot read the messages " << messages_path << "\n";
        return 1;
    }
    if (!read_prose(prose_path, russian, messages, prose)) {
        return 1;
    }
    // Made before the formula values are known, which works because it refers to prose: what
    // insert_values fills in below is visible through page.
    const Page page{prose};

    Sheet sheet;
    if (!sheet_path.empty()) {
        std::ifstream in(sheet_path, std::ios::binary);
        std::vector<std::string> errors;
        read_sheet(in, sheet, errors);
        // A successful read runs to the end of the file. A file that could not be opened never
        // gets the end-of-file state, so this one test catches that case as well.
        if (!in.eof() || !errors.empty()) {
            std::cerr << "cannot read " << sheet_path << "\n";
            return 2;
        }
    }
    Host host;
    // The add-in is loaded in the page's language, because its registered names and help texts are
    // printed as they come.
    if (!open_addin(host, addin, russian ? 1049 : 1033)) {
        return 2;
    }
    const std::string addin_name = format_value(addin_manager_info(host, number_value(1)));
    // Needs the loaded add-in, and has to come before the first use of the prose, or the formulas
    // would appear on the page in braces.
    if (!insert_values(prose, host, russian)) {
        return 3;
    }

    // The functions in the add-in's order, each section's together where it first appears.
    std::vector<const RegisteredFunction*> functions;
    std::map<std::string, std::size_t> section_place;
    for (const RegisteredFunction& r : host.registrations) {
        const auto parts = parse_name(registered(r, 3));
        if (!parts) {
            std::cerr << "no family for the registered function " << registered(r, 3) << "\n";
            return 3;
        }
        // emplace leaves an existing entry alone, so a section keeps the place of its first
        // appearance: for the sections A, B, A the places are A 0 and B 1.
        section_place.emplace(parts->section, section_place.size());
        // These are pointers into the host's list of registrations, so that list must stay
        // unchanged until the page is written.
        functions.push_back(&r);
    }
    // The sort must be stable, as the comparison looks at the section alone and the add-in's order
    // within a section has to survive. The later loops depend on the functions of a section being
    // adjacent. The names were all recognised above, so parse_name can be dereferenced here.
    std::stable_sort(functions.begin(), functions.end(), [&](const RegisteredFunction* a, const RegisteredFunction* b) {
        return section_place[parse_name(registered(*a, 3))->section] < section_place[parse_name(registered(*b, 3))->section];
    });

    // The examples, calculated first: saveCmp's before loadCmp's, which reads its file.
    std::map<std::string, std::pair<std::string, std::string>> examples;  // name → formula, value
    // A separate copy for calculating, so that moving saveCmp to the front does not change the
    // order on the page.
    std::vector<const RegisteredFunction*> order = functions;
    std::stable_partition(order.begin(), order.end(),
                          [](const RegisteredFunction* r) { return registered(*r, 3) == "saveCmp"; });
    for (const RegisteredFunction* r : order) {
        const std::string name = registered(*r, 3);
        const Parts parts = *parse_name(name);
        const std::string formula = example_formula(page, name, parts, type_text_arity(registration_text(*r, 2)));
        // The examples share the sheet read from SHEET, so they can refer to its cells, and what
        // one example writes is there for the next. Z1 stands for the cell holding the formula.
        start_automation(sheet);
        const Evaluation e = evaluate_formula(host, sheet, formula, cell("Z1"));
        stop_automation();
        // An example the host cannot evaluate stops the build before the output file is opened, so
        // an existing page is left as it was.
        if (!e.message.empty()) {
            std::cerr << name << ": the example " << formula << " fails in the host: " << e.message << "\n";
            return 3;
        }
        examples[name] = {formula, format_value(e.value)};
    }

    std::ofstream out(out_path, std::ios::binary);
    // The first and last characters of addin_name are cut off: a name formatted as "abc" with its
    // quotes becomes abc.
    const std::string title = page.text("title") + " " + addin_name.substr(1, addin_name.size() - 2);
    // The style sheet is written without escaping, since entities have no meaning inside a style
    // element; the same holds for the script further down.
    out << "<!DOCTYPE html>\n<html lang=\"" << language << "\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << escape(title) << "</title>\n<style>\n" << page.text("style") << "\n</style>\n</head>\n<body>\n";
    out << "<h1 id=\"top\">" << escape(title) << "</h1>\n" << blocks(page.first({"intro"}));
    const std::string back = "<p class=\"back\"><a href=\"#contents\">" + inline_markup(page.text("label.back")) + "</a></p>\n";

    // Contents: the quick reference, the overviews, then the sections of functions.
    out << "<h2 id=\"contents\">" << inline_markup(page.text("contents")) << "</h2>\n<ul class=\"contents\">\n";
    out << "<li><a href=\"#quick\">" << inline_markup(page.text("quick.title")) << "</a></li>\n";
    // Overviews are numbered from 1 without gaps, as the first missing title ends the loop. The
    // loop that writes them uses the same condition, so each link here has its target.
    for (int i = 1; page.find("overview." + std::to_string(i) + ".title"); ++i) {
        out << "<li><a href=\"#overview-" << i << "\">" << inline_markup(page.text("overview." + std::to_string(i) + ".title"))
            << "</a></li>\n";
        // The condition is the one under which the accuracy section is written later. The two must
        // stay the same, or the contents would link to nothing.
        if (page.find("overview." + std::to_string(i) + ".accuracy") && !checks_path.empty()) {
            out << "<li><a href=\"#accuracy\">" << inline_markup(page.text("accuracy.title")) << "</a></li>\n";
        }
    }
    std::string section;
    for (const RegisteredFunction* r : functions) {
        const std::string name = registered(*r, 3);
        const Parts parts = *parse_name(name);
        // A change of section starts a new list item, which stays open while the links to its
        // functions are added. The next change closes it, and the last one is closed after the
        // loop.
        if (parts.section != section) {
            out << (section.empty() ? "" : "</li>\n") << "<li><a href=\"#s-" << parts.section << "\">"
                << inline_markup(page.text("section." + parts.section)) << "</a>:";
            section = parts.section;
        }
        out << " <a href=\"#f-" << name << "\"><code>" << escape(name) << "</code></a>";
    }
    out << "</li>\n</ul>\n";

    // The quick reference: one line per function, narrowed by the filter box when the
    // page runs scripts (without them the box stays hidden and the table whole).
    out << "<h2 id=\"quick\">" << inline_markup(page.text("quick.title")) << "</h2>\n"
        << blocks(page.first({"quick.text"}));
    out << "<p class=\"filter\" id=\"filter-box\" hidden><label>" << inline_markup(page.text("quick.filter"))
        << " <input id=\"filter\" type=\"search\" autocomplete=\"off\"></label> <span id=\"filter-count\"></span></p>\n";
    out << "<table id=\"quick-table\" class=\"quick\">\n<thead>"
        << table_row({inline_markup(page.text("quick.function")), inline_markup(page.text("quick.quantity")),
                      inline_markup(page.text("quick.inputs")), inline_markup(page.text("quick.unit"))},
                     true)
        << "</thead>\n<tbody>\n";
    for (const RegisteredFunction* r : functions) {
        const std::string name = registered(*r, 3);
        const Parts p = *parse_name(name);
        // For h1_t the keys are quick.h1_t, quick.water.h and quick.h, so one text can serve a
        // property in all its states. The text is "quantity|unit"; without a unit the last column
        // stays empty.
        const std::vector<std::string> quick =
            split(page.first({"quick." + name, "quick." + p.domain + "." + p.property, "quick." + p.property}).front(), '|');
        std::string what = quick.at(0);
        if (!p.phase.empty()) {
            what += " " + page.text("phase." + p.phase);
        }
        std::string inputs;
        for (const std::string& argument : split(registered(*r, 4), ';')) {
            inputs += (inputs.empty() ? "" : russian ? "; " : ", ") + argument;
        }
        out << "<tr><td><a href=\"#f-" << name << "\"><code>" << escape(name) << "</code></a></td><td>"
            << inline_markup(what) << "</td><td><code>" << escape(inputs) << "</code></td><td>"
            << inline_markup(quick.size() > 1 ? quick[1] : "") << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n" << back;
    // Stands after the table, so that the filter box and the rows already exist when the script
    // runs.
    out << "<script>\n" << page.text("quick.script") << "\n</script>\n";

    for (int i = 1; page.find("overview." + std::to_string(i) + ".title"); ++i) {
        const std::string key = "overview." + std::to_string(i);
        out << "<h2 id=\"overview-" << i << "\">" << inline_markup(page.text(key + ".title")) << "</h2>\n"
            << blocks(page.first({key + ".text"}));
        // The mixtures and the figures are attached to an overview by prose keys, so they move
        // with it when the overviews are renumbered.
        if (page.find(key + ".mixtures")) {
            out << blocks(page.first({key + ".mixtures"})) << mixtures_table(host, page);
        }
        if (const auto* figures = page.find(key + ".figures")) {
            for (const std::string& f : *figures) {
                // Both parts are required, since at() throws when one is missing. The caption
                // serves twice: as plain escaped text in alt, where tags are not possible, and
                // with its markup below the picture.
                const auto parts = split(f, '|');  // file | caption
                out << "<figure><img src=\"" << escape(charts + "/" + parts.at(0)) << "\" alt=\""
                    << escape(parts.at(1)) << "\"><figcaption>" << inline_markup(parts.at(1))
                    << "</figcaption></figure>\n";
            }
        }
        out << back;
        if (page.find(key + ".accuracy") && !checks_path.empty()) {
            out << accuracy_section(host, page, checks_path) << back;
        }
    }

    // The variable still holds the last section of the contents. If there were just one section,
    // its heading would be taken as already written without this reset.
    section.clear();
    for (const RegisteredFunction* r : functions) {
        const std::string name = registered(*r, 3);
        const Parts p = *parse_name(name);
        if (p.section != section) {
            section = p.section;
            out << "<h2 id=\"s-" << section << "\" class=\"section\">" << inline_markup(page.text("section." + section))
                << "</h2>\n";
            if (const auto* intro = page.find("section." + section + ".text")) {
                out << blocks(*intro);
            }
        }
        const std::vector<std::string> names = split(registered(*r, 4), ';');
        // Built with semicolons like the formulas in the sources, so that excel_notation can adapt
        // it: h_pt(p; t) is shown as h_pt(p, t) on the English page.
        std::string signature = name + "(";
        for (std::size_t i = 0; i < names.size(); ++i) {
            signature += (i ? "; " : "") + names[i];
        }
        signature += ")";
        out << "<div class=\"function\">\n<h3 id=\"f-" << name << "\"><code>" << escape(name) << "</code></h3>\n";
        out << "<p class=\"signature\"><code>" << escape(excel_notation(signature)) << "</code></p>\n";
        out << "<p class=\"help\">" << inline_markup(page.text("label.help")) << " <q>" << escape(registered(*r, 9))
            << "</q></p>\n";

        // Arguments: the name and help the wizard shows, and what each one means.
        const std::string domain_state = p.domain == "water" || p.domain == "gas" ? p.domain + "/" + p.state : p.domain;
        // The meanings are matched to the argument names by position, so their order in the prose
        // must follow the registration. Arguments beyond the last meaning get an empty cell.
        const std::vector<std::string> meanings =
            split(page.first({"args." + name, "args." + p.domain + "." + p.property, "args." + domain_state}).front(), '|');
        out << "<table class=\"arguments\">\n<tr><th>" << inline_markup(page.text("label.argument")) << "</th><th>"
            << inline_markup(page.text("label.wizard")) << "</th><th>" << inline_markup(page.text("label.meaning"))
            << "</th></tr>\n";
        for (std::size_t i = 0; i < names.size(); ++i) {
            out << "<tr><td><code>" << escape(names[i]) << "</code></td><td><q>" << escape(registered(*r, 10 + i))
                << "</q></td><td>" << (i < meanings.size() ? inline_markup(meanings[i]) : "") << "</td></tr>\n";
        }
        out << "</table>\n";

        // What it computes, from which formulation, where it is valid, how it fails.
        std::string what = page.first({"property." + p.domain + "." + p.property, "property." + p.property}).front();
        if (!p.phase.empty()) {
            what += " " + page.text("phase." + p.phase);
        }
        out << "<dl>\n<dt>" << inline_markup(page.text("label.result")) << "</dt><dd>" << inline_markup(what) << "</dd>\n";
        // Writes one term of the description list with all paragraphs of the first key found,
        // joined by spaces. A function for which none of the keys exists ends the build.
        const auto row = [&](const char* label, std::initializer_list<std::string> keys) {
            out << "<dt>" << inline_markup(page.text(label)) << "</dt><dd>";
            for (const std::string& t : page.first(keys)) {
                out << inline_markup(t) << ' ';
            }
            out << "</dd>\n";
        };
        // The fallback goes from the function to its property and then to the whole domain: for
        // rho_pt these are formulation.rho_pt, formulation.water.rho and formulation.water.
        // Validity and errors end with the state instead, because they depend on the inputs.
        row("label.formulation",
            {"formulation." + name, "formulation." + p.domain + "." + p.property, "formulation." + p.domain});
        if (p.domain == "water" || p.domain == "gas") {
            row("label.state", {"state." + name, "state." + domain_state});
        }
        row("label.validity", {"validity." + name, "validity." + p.domain + "." + p.property, "validity." + domain_state});
        row("label.errors", {"errors." + name, "errors." + p.domain + "." + p.property, "errors." + domain_state});
        // Every function on the page was given its example above, so this lookup finds an entry
        // and does not add an empty one.
        const auto& [formula, value] = examples[name];
        out << "<dt>" << inline_markup(page.text("label.example")) << "</dt><dd><code>"
            << escape(excel_notation(formula)) << "</code> → <code>" << escape(localise_numbers(value, russian))
            << "</code>";
        if (const auto* note = page.find("example." + name + ".note")) {
            out << " " << inline_markup(note->front());
        }
        out << "</dd>\n</dl>\n" << back << "</div>\n";
    }
    out << "<p class=\"footer\">" << inline_markup(page.text("footer")) << "</p>\n</body>\n</html>\n";
    // A failed open or write leaves the stream in its failed state and the output after it has no
    // effect, so one test here stands for the failures met so far.
    if (!out) {
        std::cerr << "cannot write " << out_path << "\n";
        return 2;
    }
    return 0;
}
