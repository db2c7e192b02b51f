/*
 * Builds small pack files in a private temporary folder and points the language library there
 * through an environment variable. Each pack is assembled in memory, written out and remembered by
 * path, so that the destructor can delete it. The library's manager is dropped after the folder is
 * set up, after each added pack and after the clean-up, so none built on the earlier folder
 * content stays in use.
 */
#include "language_pack_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "QarnYuYanBao.h"

namespace qarn::test {
namespace {

// Low byte first on every host: 0x00010000 goes out as 00 00 01 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t crc32_ieee(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The bracket is all ones when the low bit is set and zero otherwise, which folds the
        // polynomial in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A minimal .pak image: header, one code page, pack id, name, id table at the next multiple of
// 16, then the strings.
std::vector<uint8_t> pack_image(uint32_t code_page, const std::string& name,
                                const std::vector<std::pair<uint32_t, std::string>>& texts) {
    std::vector<uint8_t> out;
    // Room for size and checksum, which are filled in at the end when both are known.
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0x00010000);
    put_u32(out, code_page);
    put_u32(out, 0xFFFFFFFFu);
    put_u32(out, 77);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    while (out.size() % 16) out.push_back(0);
    // Offsets count from the start of the id table, which has one 8-byte entry more than there are
    // texts, for the terminator: with two texts the first string lies at 24.
    uint32_t offset = static_cast<uint32_t>((texts.size() + 1) * 8);
    for (const auto& [id, text] : texts) {
        put_u32(out, id);
        put_u32(out, offset);
        offset += static_cast<uint32_t>(text.size() + 1);
    }
    put_u32(out, 0xFFFFFFFFu);
    put_u32(out, 0xFFFFFFFFu);
    for (const auto& entry : texts) {
        out.insert(out.end(), entry.second.begin(), entry.second.end());
        out.push_back(0);
    }
    const uint32_t size = static_cast<uint32_t>(out.size());
    // Leaves out the first eight bytes, as they hold the size and this checksum itself.
    const uint32_t crc = crc32_ieee(out.data() + 8, out.size() - 8);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(size >> (8 * i));
        out[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    return out;
}

}  // namespace

language_pack_folder::language_pack_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qarn-langpacks-XXXXXX";
    // mkdtemp() replaces the X's in place, so tmpl holds the real folder name afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    setenv("QARN_LANG_DIR", path_.c_str(), 1);
    lang_initialize(LANG_DESTROY_MANAGER);
}

language_pack_folder::~language_pack_folder() {
    // The files go first because rmdir() removes only an empty folder.
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(path_.c_str());
    lang_initialize(LANG_DESTROY_MANAGER);  // the next manager finds no packs
}

void language_pack_folder::add_pack(const std::string& file, uint32_t code_page,
                                    const std::string& name,
                                    const std::vector<std::pair<uint32_t, std::string>>& texts) {
    const std::string path = path_ + "/" + file;
    const std::vector<uint8_t> image = pack_image(code_page, name, texts);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    files_.push_back(path);
    lang_initialize(LANG_DESTROY_MANAGER);
}

}  // namespace qarn::test
