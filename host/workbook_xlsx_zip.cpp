// Reading .xlsx workbooks with libzip (the archive) and pugixml (its XML members).
#include "host/workbook_xlsx.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <memory>
#include <pugixml.hpp>

#include "xloper/xloper12.h"
#include "host/formula.h"
#include "host/text.h"

namespace {

// Closes the archive without writing anything back. Members opened from it must be closed first,
// which read_member does before it returns.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// One workbook being read: its members inflate within the limits, counted together.
struct Reader {
    // Borrowed, like the two references below: the archive, path and limits must outlive the
    // reader.
    zip_t* archive;
    const std::string& path;
    const XlsxLimits& limits;
    // Stays 0 when the size cannot be found out, and then each member gets only the `small`
    // allowance.
    std::uint64_t file_size = 0;
    std::uint64_t inflated = 0;  // bytes of all members read so far
    std::string error;           // why reading stopped

    // Records the reason and returns false; read_member and parse_member ignore the result and
    // return Read::failed themselves.
    bool refuse(const std::string& member, const std::string& why) {
        error = path + ": " + member + " " + why;
        return false;
    }
};

// `failed` comes with a reason in Reader::error. `missing` sets none, so the caller decides
// whether the member was optional and words its own message.
enum class Read { done, missing, failed };

// One member of the archive, whole, read as it inflates. The sizes the directory
// states are only claims: the bytes are counted as they come.
Read read_member(Reader& reader, const std::string& name, std::string& content) {
    // Flags of 0 ask for the exact name, including case and directory.
    const zip_int64_t index = zip_name_locate(reader.archive, name.c_str(), 0);
    if (index < 0) {
        return Read::missing;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(reader.archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        reader.refuse(name, std::string("cannot be read: ") + zip_strerror(reader.archive));
        return Read::failed;
    }
    const XlsxLimits& limits = reader.limits;
    // The inner min keeps the unsigned subtraction from wrapping; once the total is used up,
    // `left` is 0 and only an empty member still passes.
    const std::uint64_t left = limits.total - std::min(limits.total, reader.inflated);
    // A member's compressed bytes lie within the file, whatever the directory says.
    const std::uint64_t compressed =
        std::min<std::uint64_t>((stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : reader.file_size,
                                reader.file_size);
    // With the default limits the switch is at 1048576 / 200 = 5242 bytes: a member of 5000
    // compressed bytes may inflate to 1 MiB, one of 10000 to 2000000 bytes. `ratio` must not be 0,
    // as it divides here.
    const std::uint64_t by_ratio =
        compressed > limits.small / limits.ratio ? compressed * limits.ratio : limits.small;
    const std::uint64_t allowed = std::min(left, by_ratio);
    const auto refuse = [&](const std::string& what) {
        // Names the limit that was really the tighter one. With 6 MiB left of the total and 40000
        // compressed bytes, the ratio would allow 8000000 bytes, so the message speaks of the
        // total; on a tie it speaks of the ratio.
        if (allowed == left && left < by_ratio) {
            return reader.refuse(name, what + ": the members of a workbook may hold " + std::to_string(limits.total) +
                                           " bytes in all");
        }
        return reader.refuse(name, what + " from " + std::to_string(compressed) +
                                       " compressed bytes: a member may inflate to " + std::to_string(limits.ratio) +
                                       " times its compressed size, at least to " + std::to_string(limits.small) +
                                       " bytes");
    };
    // An honest directory lets an oversized member be refused before anything inflates. When no
    // size is stated, or too small a one, the count in the loop below decides.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > allowed) {
        refuse("claims to inflate to " + std::to_string(stat.size) + " bytes");
        return Read::failed;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(reader.archive, static_cast<zip_uint64_t>(index), 0), zip_fclose);
    if (!file) {
        reader.refuse(name, std::string("cannot be read: ") + zip_strerror(reader.archive));
        return Read::failed;
    }
    content.clear();
    // The stated size has passed the check above, so this reserves at most `allowed` bytes.
    if ((stat.valid & ZIP_STAT_SIZE) != 0) {
        content.reserve(stat.size);
    }
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            reader.refuse(name, std::string("cannot be read: ") + zip_file_strerror(file.get()));
            return Read::failed;
        }
        if (got == 0) {
            break;
        }
        // Tested before the append, so `content` never grows beyond `allowed`, whatever size was
        // stated.
        if (content.size() + static_cast<std::uint64_t>(got) > allowed) {
            refuse("inflates to more than " + std::to_string(allowed) + " bytes");
            return Read::failed;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    // Carries over to the next member: the total covers shared strings, workbook, relations and
    // worksheets together.
    reader.inflated += content.size();
    return Read::done;
}

// A member read and parsed; `content` holds the text the document points into.
Read parse_member(Reader& reader, const std::string& name, std::string& content, pugi::xml_document& document) {
    const Read read = read_member(reader, name, content);
    if (read != Read::done) {
        return read;
    }
    // Parses in place: the document changes `content` and keeps pointers into it. The caller must
    // leave the string alone while it uses the document, and declare it first so that it is
    // destroyed last.
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(content.data(), content.size());
    if (!parsed) {
        reader.refuse(name, "is no well-formed XML: " + std::string(parsed.description()) + " at byte " +
                                std::to_string(parsed.offset));
        return Read::failed;
    }
    return Read::done;
}

// The text of a shared string: plain <t>, or the runs <r><t> of a formatted one.
std::string string_item_text(const pugi::xml_node& item) {
    std::string text;
    // Searches at any depth, so runs holding "ab" and "c" join to "abc". Inline strings in <is>
    // are read the same way.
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
// missing when the workbook or its relations are missing or a relation is.
Read sheet_members(Reader& reader, std::vector<SheetMember>& sheets) {
    // These outlive the two documents and the string views in `targets`, which all point into
    // them.
    std::string workbook_text, relations_text;
    pugi::xml_document workbook, relations;
    for (const Read read : {parse_member(reader, "xl/workbook.xml", workbook_text, workbook),
                            parse_member(reader, "xl/_rels/workbook.xml.rels", relations_text, relations)}) {
        if (read != Read::done) {
            return read;
        }
    }
    std::map<std::string_view, std::string_view> targets;  // by relation id, the first of each
    std::set<std::string> read_targets;
    for (const pugi::xml_node& r : relations.child("Relationships").children("Relationship")) {
        targets.emplace(r.attribute("Id").value(), r.attribute("Target").value());
    }
    for (const pugi::xml_node& sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        const auto found = targets.find(sheet.attribute("r:id").value());
        // A sheet whose relation id is unknown ends the whole read rather than being left out, so
        // no workbook loads with a sheet silently absent.
        if (found == targets.end()) {
            return Read::missing;
        }
        const std::string target(found->second);
        if (!read_targets.insert(target).second) {
            reader.error = reader.path + ": two worksheets are both " + target;
            return Read::failed;
        }
        // A target with a leading slash counts from the archive's root, others from xl/:
        // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
        // "xl/worksheets/sheet1.xml".
        sheets.push_back({sheet.attribute("name").value(), target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target});
    }
    return sheets.empty() ? Read::missing : Read::done;
}

// A name that belongs to none of the listed codes is kept as text, so an unfamiliar error does not
// stop the read.
Value error_by_name(const std::string& name) {
    for (std::int32_t e : {xlerrNull, xlerrDiv0, xlerrValue, xlerrRef, xlerrName, xlerrNum, xlerrNA}) {
        if (error_name(e) == name) {
            return error_value(e);
        }
    }
    return text_value(from_utf8(name));
}

// The number must fill the whole text: "12abc", " 12" and an empty text are refused, as are "inf"
// and "nan", which from_chars accepts by itself. The locale plays no part, so the decimal
// separator is a point.
bool parse_number(const std::string& text, double& x) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), x);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(x);
}

// Appends one worksheet's cells; false with the reason when a cell cannot be read.
bool read_worksheet(const pugi::xml_document& sheet, const std::string& name, const std::vector<std::string>& shared,
                    std::vector<XlsxCell>& cells, std::string& error) {
    // A worksheet without sheetData yields no rows and counts as empty. Cells appended before a
    // failure stay in `cells`.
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
                // In a shared formula one cell carries the text and the others only refer to it;
                // such a reference has an empty <f> and cannot be calculated here.
                if (f.text().empty()) {
                    error = cell_name(*address) + " holds a shared formula, which the host cannot read";
                    return false;
                }
                // The "=" also keeps the formula from being empty, which is how load_xlsx tells
                // formulas from constants.
                cell.formula = std::string("=") + f.text().get();
                if (const std::string beyond = beyond_formula_limits(cell.formula); !beyond.empty()) {
                    error = cell_name(*address) + " holds a " + beyond;
                    return false;
                }
            }
            const std::string type = c.attribute("t").value();
            const std::string v = c.child("v").text().get();
            double x = 0;
            if (type == "s") {
                // A cell without an index gets shared.size() as its default and so fails the check
                // below. With three strings, 0 to 2 are valid.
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
            // A formula without a cached value is kept, since it can still be calculated.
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
               std::string& error, const XlsxLimits& limits) {
    // Cleared first so that results of an earlier call do not mix in. After a failure both may
    // hold part of the workbook, so they count only when the result is true.
    sheets.clear();
    cells.clear();
    int status = 0;
    const Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &status));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, status);
        error = path + " is not a zip archive or cannot be opened (" + zip_error_strerror(&reason) + ")";
        zip_error_fini(&reason);
        return false;
    }
    Reader reader{archive.get(), path, limits, 0, 0, {}};
    std::error_code failed;
    reader.file_size = std::filesystem::file_size(std::filesystem::path(path), failed);
    if (failed) {
        // file_size reports a failure as the largest possible number, which would lift the bound
        // on a member's compressed size; 0 leaves the strictest one.
        reader.file_size = 0;
    }
    std::vector<std::string> shared;
    {
        std::string text;
        pugi::xml_document strings;
        // Read before the worksheets, whose cells name these strings by position. A workbook
        // without shared strings has no such member, so only `failed` stops here; the block frees
        // text and document before the sheets are read.
        const Read read = parse_member(reader, "xl/sharedStrings.xml", text, strings);
        if (read == Read::failed) {
            error = reader.error;
            return false;
        }
        for (const pugi::xml_node& item : strings.child("sst").children("si")) {
            shared.push_back(string_item_text(item));
        }
    }
    std::vector<SheetMember> members;
    if (const Read read = sheet_members(reader, members); read != Read::done) {
        error = read == Read::failed ? reader.error : path + " has no readable list of worksheets";
        return false;
    }
    for (const SheetMember& m : members) {
        // Text and document last for one worksheet only, so the XML of different sheets is not
        // held in memory together.
        std::string text;
        pugi::xml_document sheet;
        if (const Read read = parse_member(reader, m.member, text, sheet); read != Read::done) {
            error = read == Read::failed ? reader.error : path + ": the worksheet " + m.name + " cannot be read";
            return false;
        }
        // Added before its cells are read, so a worksheet without cells is listed too.
        sheets.push_back(m.name);
        if (!read_worksheet(sheet, m.name, shared, cells, error)) {
            // Completes the cell's message to the form "path: Sheet1!B2 holds no number: x".
            error = path + ": " + m.name + "!" + error;
            return false;
        }
    }
    return true;
}
