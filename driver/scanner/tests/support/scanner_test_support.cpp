#include "support/scanner_test_support.h"

#include <sys/stat.h>

#include <fstream>

#include "api/util/config_files.h"
#include "test_support/program_folders.h"

namespace qarn::test {
namespace {

const std::string& data_folder_root() {
    static const std::string folder = make_program_folders("scanner-core");
    return folder;
}

// Set up before any test (and any scanner) reads its folders.
const bool folders_ready = !data_folder_root().empty();

}  // namespace

const std::string& test_data_folder() {
    (void)folders_ready;
    return data_folder_root();
}

void write_debug_cfg(const std::string& text) {
    test_data_folder();
    const std::string path = debug_cfg_path();
    const std::string folder = path.substr(0, path.rfind('/'));
    ::mkdir(local_data_folder().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    std::ofstream(path, std::ios::trunc) << text;
}

}  // namespace qarn::test
