// A fresh folder in the test's own temp folder ($TMPDIR, /tmp without it): a test never makes its
// files directly in /tmp, where other programs' checks see them.
#ifndef QARN_BASE_TEST_TEMP_FOLDER_OF_TEST_H
#define QARN_BASE_TEST_TEMP_FOLDER_OF_TEST_H

#include <stdlib.h>

#include <string>
#include <vector>

namespace qarn::base::test {

// Makes <tmp>/<stem>-XXXXXX and gives its path, empty when it could not be made.
inline std::string make_temp_folder(const char* stem, const char* tmp = getenv("TMPDIR")) {
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return std::string();
    return name.data();
}

}  // namespace qarn::base::test

#endif
