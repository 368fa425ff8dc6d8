// Reading .xlsx workbooks with libzip (the archive) and pugixml (its XML members).
#include "host/workbook_xlsx.h"

#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <pugixml.hpp>

#include "xloper/xloper12.h"
#include "host/text.h"

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// One member of the archive, whole; false when it is missing or unreadable.
bool read_member(zip_t* archive, const std::string& name, std::string& content) {
    zip_stat_t stat;
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        return false;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name.c_str(), 0), zip_fclose);
    if (!file) {
        return false;
    }
    content.resize(stat.size);
    return zip_fread(file.get(), content.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
}

bool parse_member(zip_t* archive, const std::string& name, pugi::xml_document& document) {
    std::string content;
    return read_member(archive, name, content) && document.load_buffer(content.data(), content.size());
}

// The text of a shared string: plain <t>, or the runs <r><t> of a formatted one.
std::string string_item_text(const pugi::xml_node& item) {
    std::string text;
    for (const pugi::xpath_node& t : item.select_nodes(".//t")) {
        text += t.node().text().get();
    }
    return text;
}

struct SheetMember {
    std::string name;    // as the workbook names the sheet
    std::string member;  // "xl/worksheets/sheet1.xml"
};

// The worksheets in the workbook's order, each with its member through its relation;
// false when the workbook or its relations are missing or a relation is.
bool sheet_members(zip_t* archive, std::vector<SheetMember>& sheets) {
    pugi::xml_document workbook, relations;
    if (!parse_member(archive, "xl/workbook.xml", workbook) ||
        !parse_member(archive, "xl/_rels/workbook.xml.rels", relations)) {
        return false;
    }
    for (const pugi::xml_node& sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        const std::string id = sheet.attribute("r:id").value();
        const pugi::xml_node r = relations.child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
        if (!r) {
            return false;
        }
        const std::string target = r.attribute("Target").value();
        sheets.push_back({sheet.attribute("name").value(), target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target});
    }
    return !sheets.empty();
}

Value error_by_name(const std::string& name) {
    for (std::int32_t e : {xlerrNull, xlerrDiv0, xlerrValue, xlerrRef, xlerrName, xlerrNum, xlerrNA}) {
        if (error_name(e) == name) {
            return error_value(e);
        }
    }
    return text_value(from_utf8(name));
}

bool parse_number(const std::string& text, double& x) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), x);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Appends one worksheet's cells; false with the reason when a cell cannot be read.
bool read_worksheet(const pugi::xml_document& sheet, const std::string& name, const std::vector<std::string>& shared,
                    std::vector<XlsxCell>& cells, std::string& error) {
    for (const pugi::xml_node& row : sheet.child("worksheet").child("sheetData").children("row")) {
        for (const pugi::xml_node& c : row.children("c")) {
            XlsxCell cell;
            cell.sheet = name;
            const auto address = parse_cell_address(c.attribute("r").value());
            if (!address) {
                error = "a cell without a valid address";
                return false;
            }
            cell.address = *address;
            const pugi::xml_node f = c.child("f");
            if (f) {
                if (f.text().empty()) {
                    error = cell_name(*address) + " holds a shared formula, which the host cannot read";
                    return false;
                }
                cell.formula = std::string("=") + f.text().get();
            }
            const std::string type = c.attribute("t").value();
            const std::string v = c.child("v").text().get();
            double x = 0;
            if (type == "s") {
                const std::size_t index = c.child("v").text().as_ullong(shared.size());
                if (index >= shared.size()) {
                    error = cell_name(*address) + " names a missing shared string";
                    return false;
                }
                cell.value = text_value(from_utf8(shared[index]));
            } else if (type == "str") {
                cell.value = text_value(from_utf8(v));
            } else if (type == "inlineStr") {
                cell.value = text_value(from_utf8(string_item_text(c.child("is"))));
            } else if (type == "b") {
                cell.value = boolean_value(v == "1");
            } else if (type == "e") {
                cell.value = error_by_name(v);
            } else if (!c.child("v")) {
                cell.value = Value{};
            } else if (parse_number(v, x)) {
                cell.value = number_value(x);
            } else {
                error = cell_name(*address) + " holds no number: " + v;
                return false;
            }
            if (cell.formula.empty() && cell.value.kind == ValueKind::empty) {
                continue;  // a formatted empty cell
            }
            cells.push_back(std::move(cell));
        }
    }
    return true;
}

}  // namespace

bool read_xlsx(const std::string& path, std::vector<std::string>& sheets, std::vector<XlsxCell>& cells,
               std::string& error) {
    sheets.clear();
    cells.clear();
    int status = 0;
    const Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &status));
    if (!archive) {
        error = path + " is not a zip archive or cannot be opened";
        return false;
    }
    std::vector<std::string> shared;
    pugi::xml_document strings;
    if (parse_member(archive.get(), "xl/sharedStrings.xml", strings)) {
        for (const pugi::xml_node& item : strings.child("sst").children("si")) {
            shared.push_back(string_item_text(item));
        }
    }
    std::vector<SheetMember> members;
    if (!sheet_members(archive.get(), members)) {
        error = path + " has no readable list of worksheets";
        return false;
    }
    for (const SheetMember& m : members) {
        pugi::xml_document sheet;
        if (!parse_member(archive.get(), m.member, sheet)) {
            error = path + ": the worksheet " + m.name + " cannot be read";
            return false;
        }
        sheets.push_back(m.name);
        if (!read_worksheet(sheet, m.name, shared, cells, error)) {
            error = path + ": " + m.name + "!" + error;
            return false;
        }
    }
    return true;
}
