/*
 * Reads tables of ids and texts from tab-separated files and builds pack images from them in
 * memory. A caller puts the entries from read_string_table into a pak_spec and passes it to
 * write_pak, which lays out header, id table and texts and lets reseal_pak fill in size and
 * checksum last. Code that changes a finished image calls reseal_pak again. Bad table lines throw
 * with path and line number, while write_pak takes the spec as it is.
 */
#include "pak_writer.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

namespace qarn::lang {
namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void set_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The index moves past the character after each backslash, so two backslashes followed by n give
// one backslash and the letter n, not a line break.
std::string unescape(const std::string& s, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) throw std::runtime_error(where + ": backslash at end of line");
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 's':
                out += ' ';
                break;
            default:
                throw std::runtime_error(where + ": unknown escape \\" + s[i]);
        }
    }
    return out;
}

}  // namespace

std::vector<uint8_t> write_pak(const pak_spec& spec, pak_layout* layout) {
    std::vector<uint8_t> out;
    put_u32(out, 0);  // total size, set below
    put_u32(out, 0);  // checksum, set below
    put_u32(out, spec.version);
    for (uint32_t cp : spec.code_pages) put_u32(out, cp);
    // The number of code pages is not stored; this mark ends the list.
    put_u32(out, 0xFFFFFFFFu);
    put_u32(out, spec.pack_id);
    out.insert(out.end(), spec.name.begin(), spec.name.end());
    out.push_back(0);
    while (out.size() % 16 != 0) out.push_back(0);

    const size_t table_start = out.size();
    // Ten spare slots of 8 bytes follow the entries, the first being the end mark. With two
    // entries the texts start (2 + 10) * 8 = 96 bytes into the table.
    const size_t strings_start = table_start + (spec.entries.size() + 10) * 8;
    std::vector<uint8_t> strings;
    for (const pak_entry& e : spec.entries) {
        put_u32(out, e.id);
        // Counted from the table start, before this text is added: with two entries the first
        // offset is 96, and after "first" and its zero byte the next is 102.
        put_u32(out, static_cast<uint32_t>(strings_start - table_start + strings.size()));
        strings.insert(strings.end(), e.text.begin(), e.text.end());
        strings.push_back(0);
    }
    put_u32(out, 0xFFFFFFFFu);
    put_u32(out, 0xFFFFFFFFu);
    out.resize(strings_start, 0xFF);
    out.insert(out.end(), strings.begin(), strings.end());
    // Must come last, since the checksum covers every byte from 8 on.
    reseal_pak(out);
    if (layout) {
        layout->table_start = table_start;
        layout->strings_start = strings_start;
    }
    return out;
}

void reseal_pak(std::vector<uint8_t>& image) {
    // Too short to hold the size and checksum fields, so it is left unchanged.
    if (image.size() < 8) return;
    set_u32(image, 0, static_cast<uint32_t>(image.size()));
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, image.data() + 8, static_cast<uInt>(image.size() - 8));
    set_u32(image, 4, static_cast<uint32_t>(crc));
}

std::vector<pak_entry> read_string_table(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be opened");
    std::vector<pak_entry> entries;
    std::set<uint32_t> seen;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number);
        // Done before the empty test, so that a blank line ending in CR LF is skipped and not
        // refused for lacking a tab.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // At most ten digits, so the 64-bit sum below cannot overflow before the range check.
        if (tab == std::string::npos || tab == 0 || tab > 10)
            throw std::runtime_error(where + ": expected <id><tab><text>");
        uint64_t id = 0;
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') throw std::runtime_error(where + ": bad id");
            id = id * 10 + static_cast<uint64_t>(line[i] - '0');
        }
        // 0xFFFFFFFF is refused too, as it marks the end of the id table.
        if (id >= 0xFFFFFFFFu) throw std::runtime_error(where + ": id out of range");
        // Compared as numbers, so "7" and "07" count as a repeat.
        if (!seen.insert(static_cast<uint32_t>(id)).second)
            throw std::runtime_error(where + ": id " + std::to_string(id) + " repeated");
        entries.push_back({static_cast<uint32_t>(id), unescape(line.substr(tab + 1), where)});
    }
    return entries;
}

}  // namespace qarn::lang
