// A temporary folder of language packs that the language library serves from (through
// QARN_LANG_DIR) for as long as the object lives.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qarn::test {

class language_pack_folder {
public:
    language_pack_folder();
    ~language_pack_folder();  // removes the folder and returns to the built-in language only

    // Writes a pack file serving `code_page` with the given texts, and rebuilds the language
    // manager so that it sees the folder's packs.
    void add_pack(const std::string& file, uint32_t code_page, const std::string& name,
                  const std::vector<std::pair<uint32_t, std::string>>& texts);

private:
    std::string path_;
    std::vector<std::string> files_;
};

}  // namespace qarn::test
