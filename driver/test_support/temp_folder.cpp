/*
 * Makes a folder on construction, fills it on request and deletes the whole tree on destruction.
 */
#include "test_support/temp_folder.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "test_support/program_folders.h"

namespace qarn::test {

temp_folder::temp_folder(const std::string& stem) : path_(make_temp_folder(temp_parent(), stem)) {
    // No destructor runs after a throw from here, so remove_tree() is never given an empty path.
    if (path_.empty()) throw std::runtime_error("no temporary folder could be made");
}

temp_folder::~temp_folder() { remove_tree(path_); }

std::string temp_folder::write(const std::string& relative, const std::string& content) const {
    return write(relative, std::vector<uint8_t>(content.begin(), content.end()));
}

std::string temp_folder::write(const std::string& relative,
                               const std::vector<uint8_t>& bytes) const {
    const std::string full = path_ + "/" + relative;
    // Creates the parents from the outside in: "a/b/c.txt" makes a, then a/b. For a folder that
    // exists mkdir() just fails, which is ignored.
    for (size_t i = path_.size() + 1; i < full.size(); ++i)
        if (full[i] == '/') ::mkdir(full.substr(0, i).c_str(), 0700);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return full;
}

}  // namespace qarn::test
