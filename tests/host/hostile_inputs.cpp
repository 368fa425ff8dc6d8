// Writes the hostile inputs the host must refuse with a reason, small on disk:
//
//   claims_4gib.xlsx   a worksheet whose directory entry claims 4 GiB uncompressed
//   bomb.xlsx          1.5 MB that inflate to 1.5 GiB of XML
//   ratio.xlsx         16 KB that inflate to 16 MiB, far beyond 200:1
//   liar.xlsx          the same, claiming to inflate to 100 bytes
//   broken_xml.xlsx    a worksheet that is no well-formed XML
//   chain.sheet        =1+1+...+1 with 50,000 terms
//   pluses.sheet       =+++...+1 with 30,000 signs
//   nesting.sheet      65 levels of parentheses, of signs; the deepest tree of 64
//   longest_chain.sheet  =1+1+...+1 in 8191 characters, which Excel takes
//   long_line.sheet    a line of 300,000 bytes between two cells
//   whole_sheet.sheet  ranges over (almost) the whole sheet
//   fan.sheet          5,000 formulas each over a column of 5,000 formulas
//
// The archives are written here byte by byte: a directory may state any size, and
// the bombs repeat one compressed block instead of compressing gigabytes.
//
//   hostile_inputs FOLDER
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Member {
    std::string name;
    std::string data;  // as stored: deflated or not
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // as the directory states it
};

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Member stored(const std::string& name, const std::string& text) {
    return {name, text, false, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                                 static_cast<uInt>(text.size()))),
            static_cast<std::uint32_t>(text.size())};
}

// Raw deflate of the pieces in order, each ended by a full flush (the last one by the
// end of the stream), so that a piece's output does not depend on what came before.
std::vector<std::string> deflate_pieces(const std::vector<std::string>& pieces) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string compressed(deflateBound(&z, pieces[i].size()) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i].data()));
        z.avail_in = static_cast<uInt>(pieces[i].size());
        z.next_out = reinterpret_cast<Bytef*>(compressed.data());
        z.avail_out = static_cast<uInt>(compressed.size());
        deflate(&z, i + 1 == pieces.size() ? Z_FINISH : Z_FULL_FLUSH);
        compressed.resize(compressed.size() - z.avail_out);
        out.push_back(compressed);
    }
    deflateEnd(&z);
    return out;
}

Member deflated(const std::string& name, const std::string& text) {
    Member m = stored(name, text);
    const std::vector<std::string> pieces = deflate_pieces({text, ""});
    m.data = pieces[0] + pieces[1];
    m.deflated = true;
    return m;
}

// `head`, then `blocks` MiB of spaces, then `tail`: the compressed MiB repeated.
Member bomb(const std::string& name, const std::string& head, int blocks, const std::string& tail) {
    const std::string spaces(1 << 20, ' ');
    const std::vector<std::string> pieces = deflate_pieces({head, spaces, tail});
    Member m{name, pieces[0], true, 0, 0};
    for (int i = 0; i < blocks; ++i) {
        m.data += pieces[1];
    }
    m.data += pieces[2];
    const auto crc_of = [](const std::string& s) {
        return crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
    };
    uLong crc = crc_of(head);
    const uLong block_crc = crc_of(spaces);
    for (int i = 0; i < blocks; ++i) {
        crc = crc32_combine(crc, block_crc, static_cast<z_off_t>(spaces.size()));
    }
    m.crc = static_cast<std::uint32_t>(crc32_combine(crc, crc_of(tail), static_cast<z_off_t>(tail.size())));
    m.size = static_cast<std::uint32_t>(head.size() + spaces.size() * static_cast<std::size_t>(blocks) + tail.size());
    return m;
}

bool write_zip(const std::string& path, const std::vector<Member>& members) {
    std::string out;
    std::string directory;
    for (const Member& m : members) {
        const auto header = [&](std::string& to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                put16(to, 20);
            }
            put16(to, 20);
            put16(to, 0);
            put16(to, m.deflated ? 8 : 0);
            put16(to, 0);
            put16(to, 0x21);
            put32(to, m.crc);
            put32(to, static_cast<std::uint32_t>(m.data.size()));
            put32(to, m.size);
            put16(to, static_cast<unsigned>(m.name.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, static_cast<std::uint32_t>(out.size()));
            }
            to += m.name;
        };
        header(directory, true);
        header(out, false);
        out += m.data;
    }
    const std::size_t directory_offset = out.size();
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(members.size()));
    put16(out, static_cast<unsigned>(members.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, static_cast<std::uint32_t>(directory_offset));
    put16(out, 0);
    std::ofstream file(path, std::ios::binary);
    file << out;
    return static_cast<bool>(file);
}

// A workbook of one worksheet "S" held by `sheet`.
bool write_workbook(const std::string& path, Member sheet) {
    sheet.name = "xl/worksheets/sheet1.xml";
    return write_zip(path, {stored("xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets>)"
                                                      R"(<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"),
                            stored("xl/_rels/workbook.xml.rels",
                                   R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
                                   R"(</Relationships>)"),
                            sheet});
}

std::string repeated(const std::string& part, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) {
        s += part;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_inputs FOLDER\n");
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::string head = "<worksheet><sheetData>";
    const std::string tail = "</sheetData></worksheet>";
    const std::string cells = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1*2</f><v>2</v></c></row>)";
    Member claims = deflated("", head + cells + tail);
    claims.size = 0xFFFFFFFE;  // 4 GiB less 2 bytes
    Member liar = bomb("", head, 16, tail);
    liar.size = 100;
    bool written = write_workbook(folder + "claims_4gib.xlsx", claims) &&
                   write_workbook(folder + "bomb.xlsx", bomb("", head, 1536, tail)) &&
                   write_workbook(folder + "ratio.xlsx", bomb("", head, 16, tail)) &&
                   write_workbook(folder + "liar.xlsx", liar) &&
                   write_workbook(folder + "broken_xml.xlsx", deflated("", head + "<row r=\"1\"><c r=\"A1\">" + tail));
    const auto write_sheet = [&](const std::string& name, const std::string& lines) {
        std::ofstream sheet(folder + name, std::ios::binary);
        sheet << lines;
        written = written && static_cast<bool>(sheet);
    };
    write_sheet("chain.sheet", "A1: =1" + repeated("+1", 49999) + "\n");  // 50,000 terms
    write_sheet("pluses.sheet", "A1: 1\nA2: =" + repeated("+", 30000) + "1\n");
    // The deepest tree within the limits: each of 64 calls under four runs of operators.
    std::string deepest = "1";
    for (int level = 0; level < 64; ++level) {
        deepest = "1&1+1*1^fake_add(" + deepest + ";1)";
    }
    write_sheet("nesting.sheet", "A1: =" + repeated("(", 65) + "1" + repeated(")", 65) + "\n" +
                                     "A2: =" + repeated("-", 65) + "1\n" + "A3: =" + deepest + "\n");
    write_sheet("longest_chain.sheet", "A1: =1" + repeated("+1", 4095) + "\n");  // 8191 characters
    write_sheet("long_line.sheet", "A1: 1\nA2: " + std::string(300000, 'x') + "\nA3: =A1+1\n");
    std::string fan;
    for (int row = 1; row <= 5000; ++row) {
        fan += "A" + std::to_string(row) + ": =B$1:B$5000+0\nB" + std::to_string(row) + ": =1\n";
    }
    write_sheet("fan.sheet", fan);
    // All but the last row, where these are.
    write_sheet("whole_sheet.sheet", "A1048576: =fake_q(A1:XFD1048575;)\n"
                                     "B1048576: =fake_coerce(A1:XFD1048575;64)\n"
                                     "C1048576: =fake_sum_safe(A1:XFD1048575)\n"
                                     "D1048576: =A1:XFD1048575+1\n");
    if (!written) {
        std::fprintf(stderr, "hostile_inputs: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
