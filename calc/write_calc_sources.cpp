// Writes what the Calc extension needs from the table of worksheet functions and the
// message catalogue, so that the extension carries no list of functions of its own:
//
//   write_calc_sources IDL XCU METHODS
//
//   IDL      the interface org.kalvora.calc.XFunctions, one method per function, named as
//            in the sheet with the first letter in upper case (UNO takes a name with '_'
//            only so), with the argument names of the catalogue;
//   XCU      the add-in's entry in Calc's configuration (org.openoffice.Office.CalcAddIns):
//            display name, description and argument texts in English and Russian, and the
//            name under which a workbook from Excel calls the function;
//   METHODS  the C++ method definitions of the component, each forwarding to a core, or
//            with KALVORA_FUNCTION_NAMES defined, one KALVORA_FUNCTION_NAMES(name, method) each.
//
// Types: B is a double; Q and U are `any` (a number, a text, a range as rows of cells,
// or nothing when omitted). The top-left cell of a block to write arrives as a cell
// range, whose address and sheet the function needs; Calc cannot omit it.
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"
#include "resources/catalogue.h"
#include "resources/message_ids.h"

namespace {

// The table of worksheet functions, read as it stands.
namespace table {

using namespace message;

struct Family {
    const char* name;
    char result;              // B or Q
    const char* arguments;    // "(B, B, U)"
    int argument_names;       // catalogue id: the names, separated by ';'
    std::array<int, 4> helps; // catalogue ids, one per argument
    const char* mark;         // plain, macro_sheet or thread_safe
};

struct Row {
    const char* name;
    const char* family;
    int help;
};

#define CALC_BRACED(...) {__VA_ARGS__}
const Family families[] = {
#define FAMILY(family, result, arguments, argument_names, argument_helps, mark) \
    {#family, #result[0], #arguments, argument_names, CALC_BRACED argument_helps, #mark},
#include "resources/worksheet_functions.inc"
};
#undef CALC_BRACED

const Row rows[] = {
#define WORKSHEET_FUNCTION(name, family, help) {#name, #family, help},
#include "resources/worksheet_functions.inc"
};

const Family& family_of(const Row& row) {
    for (const Family& f : families) {
        if (std::string_view(f.name) == row.family) return f;
    }
    throw std::runtime_error(std::string("no family ") + row.family);
}

// The argument letters of "(B, B, U)".
std::string letters(std::string_view arguments) {
    std::string out;
    for (const char c : arguments) {
        if (c == 'B' || c == 'Q' || c == 'U') out += c;
    }
    return out;
}

}  // namespace table

std::string utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        platform::append_utf8(out, c);
    }
    return out;
}

struct Texts {
    std::string en;
    std::string ru;
};

// A catalogue text without the line break it is stored with.
Texts message(int id) {
    for (std::size_t i = 0; i < catalogue_entry_count; ++i) {
        if (static_cast<int>(catalogue_entries[i].id) == id) {
            auto trim = [](std::string s) {
                while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
                return s;
            };
            return {trim(utf8(catalogue_entries[i].english)), trim(utf8(catalogue_entries[i].russian))};
        }
    }
    throw std::runtime_error("no catalogue text " + std::to_string(id));
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(';', start);
        parts.push_back(list.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string xml(const std::string& text) {
    std::string out;
    for (const char c : text) {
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

struct Argument {
    char letter;        // B, Q or U
    bool cell;          // the top-left cell of a block to write: Calc passes it as a range
    std::string name;   // English name: the IDL parameter and the configuration node
    Texts display;      // names in the function wizard
    Texts description;  // unit or what the argument is
};

struct Function {
    std::string name;    // as in the sheet
    std::string method;  // the interface's method: UNO wants a name with '_' to start upper case
    bool result_is_number;
    bool writes_cells;
    Texts help;
    std::vector<Argument> arguments;
};

std::vector<Function> functions() {
    std::vector<Function> out;
    for (const table::Row& row : table::rows) {
        const table::Family& family = table::family_of(row);
        Function f;
        f.name = row.name;
        f.method = f.name;
        if (f.method[0] >= 'a' && f.method[0] <= 'z') f.method[0] = static_cast<char>(f.method[0] - 'a' + 'A');
        f.result_is_number = family.result == 'B';
        f.writes_cells = std::string_view(family.mark) == "macro_sheet";
        f.help = message(row.help);
        const Texts names = message(family.argument_names);
        const std::vector<std::string> en = split(names.en);
        const std::vector<std::string> ru = split(names.ru);
        const std::string types = table::letters(family.arguments);
        if (en.size() != types.size() || ru.size() != types.size() || types.size() > family.helps.size())
            throw std::runtime_error("argument names of " + f.name);
        for (std::size_t i = 0; i < types.size(); ++i) {
            f.arguments.push_back({types[i], family.helps[i] == message::about_top_left_cell, en[i], {en[i], ru[i]},
                                   message(family.helps[i])});
        }
        out.push_back(std::move(f));
    }
    return out;
}

std::string idl_type(const Argument& a) {
    if (a.letter == 'B') return "double";
    if (a.cell) return "com::sun::star::table::XCellRange";
    return "any";
}

void write_idl(std::ostream& out, const std::vector<Function>& list) {
    out << "// Generated by calc/write_calc_sources from the table of worksheet functions.\n"
           "#include <com/sun/star/uno/XInterface.idl>\n"
           "#include <com/sun/star/table/XCellRange.idl>\n\n"
           "module org { module kalvora { module calc {\n\n"
           "interface XFunctions : com::sun::star::uno::XInterface\n{\n";
    for (const Function& f : list) {
        out << "    " << (f.result_is_number ? "double" : "any") << " " << f.method << "(";
        bool first = true;
        for (const Argument& a : f.arguments) {
            out << (first ? "" : ", ") << "[in] " << idl_type(a) << " " << a.name;
            first = false;
        }
        out << ");\n";
    }
    out << "};\n\n}; }; };\n";
}

void localized(std::ostream& out, const char* indent, const char* property, const Texts& texts) {
    out << indent << "<prop oor:name=\"" << property << "\">\n"
        << indent << "  <value xml:lang=\"en-US\">" << xml(texts.en) << "</value>\n"
        << indent << "  <value xml:lang=\"ru\">" << xml(texts.ru) << "</value>\n"
        << indent << "</prop>\n";
}

void write_xcu(std::ostream& out, const std::vector<Function>& list) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Generated by calc/write_calc_sources from the table of worksheet functions and the catalogue. -->\n"
           "<oor:component-data xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" oor:name=\"CalcAddIns\" oor:package=\"org.openoffice.Office\">\n"
           " <node oor:name=\"AddInInfo\">\n"
           "  <node oor:name=\"org.kalvora.calc.Functions\" oor:op=\"replace\">\n"
           "   <node oor:name=\"AddInFunctions\">\n";
    for (const Function& f : list) {
        out << "    <node oor:name=\"" << f.method << "\" oor:op=\"replace\">\n";
        localized(out, "     ", "DisplayName", {f.name, f.name});
        localized(out, "     ", "Description", f.help);
        out << "     <prop oor:name=\"Category\"><value>Add-In</value></prop>\n";
        // The name a workbook from Excel uses; LibreOffice 24.2 and later bind it on import.
        out << "     <prop oor:name=\"CompatibilityName\"><value xml:lang=\"en-US\">" << f.name << "</value></prop>\n";
        out << "     <node oor:name=\"Parameters\">\n";
        for (const Argument& a : f.arguments) {
            out << "      <node oor:name=\"" << a.name << "\" oor:op=\"replace\">\n";
            localized(out, "       ", "DisplayName", a.display);
            localized(out, "       ", "Description", a.description);
            out << "      </node>\n";
        }
        out << "     </node>\n    </node>\n";
    }
    out << "   </node>\n  </node>\n </node>\n</oor:component-data>\n";
}

// The gas functions are named quantity_stateBasis (h_ptX) or quantity_Basis (M_X).
struct GasName {
    std::string quantity, state, basis;
};

GasName parse_gas_name(const std::string& name) {
    const std::size_t bar = name.find('_');
    if (bar == std::string::npos || name.size() < bar + 2) throw std::runtime_error("gas function name " + name);
    const char basis = name.back();
    if (basis != 'X' && basis != 'Y') throw std::runtime_error("gas function basis " + name);
    return {name.substr(0, bar), name.substr(bar + 1, name.size() - bar - 2), basis == 'X' ? "mass" : "volume"};
}

void write_methods(std::ostream& out, const std::vector<Function>& list) {
    out << "// Generated by calc/write_calc_sources from the table of worksheet functions.\n";
    out << "#ifdef KALVORA_FUNCTION_NAMES\n";
    for (const Function& f : list) out << "KALVORA_FUNCTION_NAMES(" << f.name << ", " << f.method << ")\n";
    out << "#undef KALVORA_FUNCTION_NAMES\n#else\n";
    for (const Function& f : list) {
        std::string parameters, names;
        bool all_numbers = true;
        for (const Argument& a : f.arguments) {
            if (!parameters.empty()) parameters += ", ", names += ", ";
            if (a.letter == 'B') {
                parameters += "double " + a.name;
            } else if (a.cell) {
                parameters += "const css::uno::Reference<css::table::XCellRange>& " + a.name;
                all_numbers = false;
            } else {
                parameters += "const css::uno::Any& " + a.name;
                all_numbers = false;
            }
            names += a.name;
        }
        out << (f.result_is_number ? "double" : "css::uno::Any") << " SAL_CALL " << f.method << "(" << parameters
            << ") override {";
        if (f.result_is_number && all_numbers) {
            // Water: the core's function, its failure value shown as #NUM!.
            out << " return calc::sheet_number(water::" << f.name << "(" << names << ")); }\n";
        } else if (f.writes_cells) {
            out << " return calc::" << f.name << "(m_context, m_language, " << names << "); }\n";
        } else {
            const GasName gas = parse_gas_name(f.name);
            const Argument& composition = f.arguments[gas.state.empty() ? 0 : 2];
            if (gas.state.empty()) {
                out << " return calc::composition_value(calc::Basis::" << gas.basis << ", calc::Whole::" << gas.quantity
                    << ", " << composition.name << ", m_language); }\n";
            } else {
                const bool ash = f.arguments.size() == 4;
                out << " return calc::gas_value(calc::Basis::" << gas.basis << ", calc::State::" << gas.state
                    << ", calc::Quantity::" << gas.quantity << ", " << f.arguments[0].name << ", "
                    << f.arguments[1].name << ", " << composition.name << ", "
                    << (ash ? f.arguments[3].name : std::string("css::uno::Any()")) << ", m_language); }\n";
            }
        }
    }
    out << "#endif\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: write_calc_sources IDL XCU METHODS\n";
        return 2;
    }
    try {
        const std::vector<Function> list = functions();
        std::ofstream idl(argv[1], std::ios::binary), xcu(argv[2], std::ios::binary), methods(argv[3], std::ios::binary);
        write_idl(idl, list);
        write_xcu(xcu, list);
        write_methods(methods, list);
        if (!idl || !xcu || !methods) throw std::runtime_error("cannot write the output files");
    } catch (const std::exception& e) {
        std::cerr << "write_calc_sources: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
