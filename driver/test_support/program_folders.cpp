/*
 * Redirects the driver's folders through environment variables, so call it before the driver first
 * looks up any of these folders.
 */
#include "test_support/program_folders.h"

#include <stdlib.h>

namespace qarn::test {

std::string make_program_folders(const std::string& stem) {
    const std::string root = make_program_temp_folder(stem);
    setenv("LOCALAPPDATA", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    return root;
}

}  // namespace qarn::test
