// Writing language pack images (.pak) and reading the string-table data file. Used by the
// build step that turns lang/data/builtin_strings.tsv into the built-in pack, and by tests that
// need packs of their own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qarn::lang {

struct pak_entry {
    uint32_t id;
    std::string text;
};

struct pak_spec {
    uint32_t version = 0x00010000;
    std::vector<uint32_t> code_pages;  // first is the pack's own
    uint32_t pack_id = 0;
    std::string name;
    std::vector<pak_entry> entries;  // stored in this order
};

// Byte offsets of the parts of a written image, for tests that tamper with them.
struct pak_layout {
    uint64_t table_start = 0;    // first id-table entry
    uint64_t strings_start = 0;  // first string
};

// The complete .pak image: header, code pages, pack id, name, id table at the next multiple of
// 16 after the name, 0xFF filler, then the strings ((entries + 10) * 8 bytes after the table
// start). Size and CRC-32 fields are filled in.
std::vector<uint8_t> write_pak(const pak_spec& spec, pak_layout* layout = nullptr);

// Recomputes the size and checksum fields after a test changed the image.
void reseal_pak(std::vector<uint8_t>& image);

// Reads the string-table data file (id, tab, escaped text per line). Throws std::runtime_error
// naming the file and line on a malformed line or a repeated id.
std::vector<pak_entry> read_string_table(const std::string& path);

}  // namespace qarn::lang
