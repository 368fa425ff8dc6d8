// Writes the function reference, one HTML page per language, from what the add-in
// registers (names, argument names, the function wizard's help texts, exactly as Excel
// receives them), the prose of reference.txt (formulations, ranges of validity, error
// conditions, family overviews; {=formula} in it stands for the formula's value) and one
// example per function, calculated by the add-in through the host while the page is
// written.
//
//   write_reference ADDIN PROSE MESSAGES LANGUAGE(en|ru) OUT.html [--sheet SHEET] [--charts DIR]
//
// MESSAGES is the message catalogue's source, whose texts stand for {NNNN} in the
// prose; SHEET gives the example formulas cells to refer to; DIR is the charts' folder
// as the page refers to it.
#include <algorithm>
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
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos) {
            messages[line.substr(0, first)] =
                russian ? line.substr(second + 1) : line.substr(first + 1, second - first - 1);
        }
    }
    return !messages.empty();
}

// {NNNN} becomes the catalogue text of message NNNN, in double quotes as the cell shows it.
bool insert_messages(std::string& text, const std::map<std::string, std::string>& messages) {
    static const std::regex reference(R"(\{([0-9]{4})\})");
    std::string out;
    auto begin = text.cbegin();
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
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) {
            std::cerr << path << ":" << number << ": not \"key<TAB>English<TAB>Russian\"\n";
            return false;
        }
        std::string text = russian ? line.substr(second + 1) : line.substr(first + 1, second - first - 1);
        if (!insert_messages(text, messages)) {
            return false;
        }
        prose[line.substr(0, first)].push_back(text);
    }
    return true;
}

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

// Escaped text with `code` spans.
std::string inline_markup(std::string_view text) {
    std::string out;
    bool code = false;
    std::string part;
    for (char c : text) {
        if (c == '`') {
            out += escape(part);
            part.clear();
            out += code ? "</code>" : "<code>";
            code = !code;
        } else {
            part += c;
        }
    }
    out += escape(part);
    if (code) {
        out += "</code>";
    }
    return out;
}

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
    if (in_table) {
        out += "</table>\n";
    }
    return out;
}

struct Page {
    const Prose& prose;

    const std::vector<std::string>* find(const std::string& key) const {
        const auto it = prose.find(key);
        return it == prose.end() ? nullptr : &it->second;
    }
    // The first key of `keys` that the prose has; exits when none has it, so that a
    // function the prose does not cover fails the build.
    const std::vector<std::string>& first(std::initializer_list<std::string> keys) const {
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

std::optional<Parts> parse_name(const std::string& name) {
    static const std::regex water(R"(^(h|rho|v|cp|cv|eta|nu|lam|pr|s|t|x|sig|tsat|psat)([12]?)_(pt|ph|ps|px|p|t)$)");
    static const std::regex gas(R"(^(h|rho|v|cp|cv|eta|nu|lam|pr|s|t)_(pt|ph|ps)[XY]$)");
    static const std::regex composition(R"(^(M|R)_[XY]$|^(X_Y|Y_X)$)");
    std::smatch m;
    if (name == "loadCmp" || name == "saveCmp") {
        return Parts{"medium", name, "", "", "medium"};
    }
    if (std::regex_match(name, m, composition)) {
        const std::string property = m[1].matched ? m[1].str() : m[2].str();
        return Parts{"composition", property, "", "", "composition"};
    }
    if (std::regex_match(name, m, gas)) {
        return Parts{"gas", m[1], "", m[2], "gas/" + m[2].str()};
    }
    if (std::regex_match(name, m, water)) {
        Parts p{"water", m[1], m[2], m[3], "water/" + m[3].str()};
        if (p.property == "sig") {
            p.section = "water.sig";
        }
        return p;
    }
    return std::nullopt;
}

// Numbers in a formula or value as a Russian Excel shows them: a decimal comma.
std::string localise_numbers(const std::string& text, bool russian) {
    if (!russian) {
        return text;
    }
    std::string out = text;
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

// {=formula} in the prose becomes the formula's value as the add-in calculates it now.
bool insert_values(Prose& prose, Host& host, bool russian) {
    static const std::regex formula(R"(\{(=[^}]*)\})");
    for (auto& [key, texts] : prose) {
        for (std::string& text : texts) {
            std::string out;
            auto begin = text.cbegin();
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

std::string registered(const RegisteredFunction& r, std::size_t index) {
    return to_utf8(registration_text(r, index));
}

// The example formula of a function: its own, or its family's arguments cut to the
// function's arity.
std::string example_formula(const Page& page, const std::string& name, const Parts& parts, int arity) {
    if (const auto* own = page.find("example." + name)) {
        return own->front();
    }
    const std::string key = parts.domain == "water" && parts.property == "sig" ? "example.water." + parts.state
                                                                                   : "example." + parts.domain + "." + parts.state;
    std::vector<std::string> arguments = split(page.first({key}).front(), ';');
    arguments.resize(std::min<std::size_t>(arguments.size(), static_cast<std::size_t>(arity)));
    std::string formula = "=" + name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        formula += (i ? ";" : "") + arguments[i];
    }
    return formula + ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: write_reference ADDIN PROSE MESSAGES en|ru OUT.html [--sheet SHEET] [--charts DIR]\n";
        return 1;
    }
    const std::string addin = argv[1], prose_path = argv[2], messages_path = argv[3], language = argv[4],
                      out_path = argv[5];
    std::string sheet_path, charts = "../charts";
    for (int i = 6; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sheet") {
            sheet_path = argv[i + 1];
        } else if (option == "--charts") {
            charts = argv[i + 1];
        }
    }
    const bool russian = language == "ru";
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
    const Page page{prose};

    Sheet sheet;
    if (!sheet_path.empty()) {
        std::ifstream in(sheet_path, std::ios::binary);
        std::vector<std::string> errors;
        read_sheet(in, sheet, errors);
        if (!in.eof() || !errors.empty()) {
            std::cerr << "cannot read " << sheet_path << "\n";
            return 2;
        }
    }
    Host host;
    if (!open_addin(host, addin, russian ? 1049 : 1033)) {
        return 2;
    }
    const std::string addin_name = format_value(addin_manager_info(host, number_value(1)));
    if (!insert_values(prose, host, russian)) {
        return 3;
    }

    // The examples, calculated first: saveCmp's before loadCmp's, which reads its file.
    std::map<std::string, std::pair<std::string, std::string>> examples;  // name → formula, value
    std::vector<const RegisteredFunction*> functions;
    for (const RegisteredFunction& r : host.registrations) {
        functions.push_back(&r);
    }
    std::vector<const RegisteredFunction*> order = functions;
    std::stable_partition(order.begin(), order.end(),
                          [](const RegisteredFunction* r) { return registered(*r, 3) == "saveCmp"; });
    for (const RegisteredFunction* r : order) {
        const std::string name = registered(*r, 3);
        const auto parts = parse_name(name);
        if (!parts) {
            std::cerr << "no family for the registered function " << name << "\n";
            return 3;
        }
        const std::string formula = example_formula(page, name, *parts, type_text_arity(registration_text(*r, 2)));
        start_automation(sheet);
        const Evaluation e = evaluate_formula(host, sheet, formula, cell("Z1"));
        stop_automation();
        if (!e.message.empty()) {
            std::cerr << name << ": the example " << formula << " fails in the host: " << e.message << "\n";
            return 3;
        }
        examples[name] = {formula, format_value(e.value)};
    }

    std::ofstream out(out_path, std::ios::binary);
    const std::string title = page.text("title") + " " + addin_name.substr(1, addin_name.size() - 2);
    out << "<!DOCTYPE html>\n<html lang=\"" << language << "\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << escape(title) << "</title>\n<style>\n" << page.text("style") << "\n</style>\n</head>\n<body>\n";
    out << "<h1>" << escape(title) << "</h1>\n" << blocks(page.first({"intro"}));

    // Contents: the overviews, then the sections of functions with their names.
    out << "<h2>" << inline_markup(page.text("contents")) << "</h2>\n<ul class=\"contents\">\n";
    for (int i = 1; page.find("overview." + std::to_string(i) + ".title"); ++i) {
        out << "<li><a href=\"#overview-" << i << "\">" << inline_markup(page.text("overview." + std::to_string(i) + ".title"))
            << "</a></li>\n";
    }
    std::string section;
    for (const RegisteredFunction* r : functions) {
        const std::string name = registered(*r, 3);
        const Parts parts = *parse_name(name);
        if (parts.section != section) {
            out << (section.empty() ? "" : "</li>\n") << "<li><a href=\"#s-" << parts.section << "\">"
                << inline_markup(page.text("section." + parts.section)) << "</a>:";
            section = parts.section;
        }
        out << " <a href=\"#f-" << name << "\"><code>" << escape(name) << "</code></a>";
    }
    out << "</li>\n</ul>\n";

    for (int i = 1; page.find("overview." + std::to_string(i) + ".title"); ++i) {
        const std::string key = "overview." + std::to_string(i);
        out << "<h2 id=\"overview-" << i << "\">" << inline_markup(page.text(key + ".title")) << "</h2>\n"
            << blocks(page.first({key + ".text"}));
        if (const auto* figures = page.find(key + ".figures")) {
            for (const std::string& f : *figures) {
                const auto parts = split(f, '|');  // file | caption
                out << "<figure><img src=\"" << escape(charts + "/" + parts.at(0)) << "\" alt=\""
                    << escape(parts.at(1)) << "\"><figcaption>" << inline_markup(parts.at(1))
                    << "</figcaption></figure>\n";
            }
        }
    }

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
        std::string signature = name + "(";
        for (std::size_t i = 0; i < names.size(); ++i) {
            signature += (i ? "; " : "") + names[i];
        }
        signature += ")";
        out << "<div class=\"function\">\n<h3 id=\"f-" << name << "\"><code>" << escape(name) << "</code></h3>\n";
        out << "<p class=\"signature\"><code>" << escape(signature) << "</code></p>\n";
        out << "<p class=\"help\">" << inline_markup(page.text("label.help")) << " <q>" << escape(registered(*r, 9))
            << "</q></p>\n";

        // Arguments: the name and help the wizard shows, and what each one means.
        const std::string domain_state = p.domain == "water" || p.domain == "gas" ? p.domain + "/" + p.state : p.domain;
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
        const auto row = [&](const char* label, std::initializer_list<std::string> keys) {
            out << "<dt>" << inline_markup(page.text(label)) << "</dt><dd>";
            for (const std::string& t : page.first(keys)) {
                out << inline_markup(t) << ' ';
            }
            out << "</dd>\n";
        };
        row("label.formulation",
            {"formulation." + name, "formulation." + p.domain + "." + p.property, "formulation." + p.domain});
        if (p.domain == "water" || p.domain == "gas") {
            row("label.state", {"state." + name, "state." + domain_state});
        }
        row("label.validity", {"validity." + name, "validity." + p.domain + "." + p.property, "validity." + domain_state});
        row("label.errors", {"errors." + name, "errors." + p.domain + "." + p.property, "errors." + domain_state});
        const auto& [formula, value] = examples[name];
        out << "<dt>" << inline_markup(page.text("label.example")) << "</dt><dd><code>"
            << escape(localise_numbers(formula, russian)) << "</code> → <code>" << escape(localise_numbers(value, russian))
            << "</code>";
        if (const auto* note = page.find("example." + name + ".note")) {
            out << " " << inline_markup(note->front());
        }
        out << "</dd>\n</dl>\n</div>\n";
    }
    out << "<p class=\"footer\">" << inline_markup(page.text("footer")) << "</p>\n</body>\n</html>\n";
    if (!out) {
        std::cerr << "cannot write " << out_path << "\n";
        return 2;
    }
    return 0;
}
