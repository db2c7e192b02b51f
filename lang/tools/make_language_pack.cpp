// Build step: turns the string-table data file of one language into its pack file (.pak),
// refusing a table that lacks an id of the built-in table or holds one the built-in table does
// not know, or a text that is empty. With a fallback table the ids the language's own table
// lacks take the fallback's texts (a language translated in part shows English, never the
// built-in Chinese, where its own text is missing).
//   make_language_pack <strings.tsv> <builtin_strings.tsv> <output.pak> <pack id>
//                      <code page>[,<code page>...] <language name> [<fallback.tsv>]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pak_writer.h"

namespace {

uint32_t parse_number(const std::string& text, const char* what) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end || v == 0 || v >= 0xFFFFFFFFull)
        throw std::runtime_error(std::string("bad ") + what + " '" + text + "'");
    return static_cast<uint32_t>(v);
}

std::vector<uint32_t> parse_code_pages(const std::string& text) {
    std::vector<uint32_t> out;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) out.push_back(parse_number(item, "code page"));
    if (out.empty()) throw std::runtime_error("no code page");
    return out;
}

// Every id of the built-in table once, none beside them, no empty text.
void check_coverage(const std::vector<qarn::lang::pak_entry>& entries,
                    const std::vector<qarn::lang::pak_entry>& builtin, const std::string& file) {
    std::set<uint32_t> wanted, given;
    for (const auto& e : builtin) wanted.insert(e.id);
    for (const auto& e : entries) {
        if (!wanted.count(e.id))
            throw std::runtime_error(file + ": id " + std::to_string(e.id) +
                                     " is not in the built-in table");
        if (e.text.empty())
            throw std::runtime_error(file + ": id " + std::to_string(e.id) + " has no text");
        given.insert(e.id);
    }
    for (uint32_t id : wanted)
        if (!given.count(id))
            throw std::runtime_error(file + ": id " + std::to_string(id) + " is missing");
}

// The entries of `own`, then those of `fallback` whose id `own` lacks, in id order.
std::vector<qarn::lang::pak_entry> with_fallback(
    std::vector<qarn::lang::pak_entry> own, const std::vector<qarn::lang::pak_entry>& fallback) {
    std::set<uint32_t> given;
    for (const auto& e : own) given.insert(e.id);
    for (const auto& e : fallback)
        if (!given.count(e.id)) own.push_back(e);
    std::sort(
        own.begin(), own.end(),
        [](const qarn::lang::pak_entry& a, const qarn::lang::pak_entry& b) { return a.id < b.id; });
    return own;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr,
                     "usage: %s <strings.tsv> <builtin_strings.tsv> <output.pak> <pack id> "
                     "<code pages> <name> [<fallback.tsv>]\n",
                     argv[0]);
        return 2;
    }
    try {
        qarn::lang::pak_spec spec;
        spec.entries = qarn::lang::read_string_table(argv[1]);
        if (argc == 8)
            spec.entries = with_fallback(spec.entries, qarn::lang::read_string_table(argv[7]));
        check_coverage(spec.entries, qarn::lang::read_string_table(argv[2]), argv[1]);
        spec.pack_id = parse_number(argv[4], "pack id");
        spec.code_pages = parse_code_pages(argv[5]);
        spec.name = argv[6];
        if (spec.name.empty()) throw std::runtime_error("the language name is empty");
        const std::vector<uint8_t> image = qarn::lang::write_pak(spec);

        // Written beside the target and renamed, so a failed build never leaves half a pack.
        const std::string target = argv[3], temp = target + ".part";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out || std::rename(temp.c_str(), target.c_str()) != 0) {
            std::remove(temp.c_str());
            std::fprintf(stderr, "%s: cannot be written\n", target.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_language_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
