/*
 * Gives the tests folders of their own, writes pack files into them and points the language
 * manager at a folder. A folder change takes effect by destroying the manager, so the next
 * language call scans the folder as it is then.
 */
#include "lang_test_support.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "QarnYuYanBao.h"

namespace qarn::lang::test {

temp_dir::temp_dir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qarn-lang-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

temp_dir::~temp_dir() { remove_tree(path_); }

void remove_tree(const std::string& path) {
    // FTW_DEPTH visits a folder after its contents, since std::remove fails on a folder that is
    // not empty; FTW_PHYS removes links without following them.
    nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> make_pack(std::vector<uint32_t> code_pages, uint32_t pack_id,
                               const std::string& name, std::vector<pak_entry> entries) {
    pak_spec spec;
    spec.code_pages = std::move(code_pages);
    spec.pack_id = pack_id;
    spec.name = name;
    spec.entries = std::move(entries);
    return write_pak(spec);
}

void use_pack_folder(const std::string& folder) {
    setenv("QARN_LANG_DIR", folder.c_str(), 1);
    lang_initialize(LANG_DESTROY_MANAGER);
}

void use_no_packs() {
    // Static, so the folder outlives the calling test and is shared by later ones.
    static temp_dir empty;
    use_pack_folder(empty.path());
}

}  // namespace qarn::lang::test
