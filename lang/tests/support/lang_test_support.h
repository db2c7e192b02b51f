// Helpers for the language-pack tests: temporary folders, pack files and a fresh manager over
// a folder of packs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pak_writer.h"

namespace qarn::lang::test {

// A folder under the temp folder, removed with everything in it at destruction.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void remove_tree(const std::string& path);

// A pack image with the given header and texts.
std::vector<uint8_t> make_pack(std::vector<uint32_t> code_pages, uint32_t pack_id,
                               const std::string& name, std::vector<pak_entry> entries);

// Makes the next language call build a fresh manager over `folder` (through QARN_LANG_DIR).
void use_pack_folder(const std::string& folder);
// Fresh manager without packs (an empty folder of packs).
void use_no_packs();

}  // namespace qarn::lang::test
