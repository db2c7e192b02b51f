// Temporary folders of a test program, in the test's own temp folder ($TMPDIR, /tmp without it):
// a test never makes its files directly in /tmp, where other programs' checks see them.
#ifndef QARN_TEST_SUPPORT_TEMP_FOLDERS_H
#define QARN_TEST_SUPPORT_TEMP_FOLDERS_H

#include <string>

namespace qarn::test {

// TMPDIR, or /tmp without it.
std::string temp_parent();
// A fresh folder <parent>/<stem>-XXXXXX (in temp_parent() without a parent); empty when none
// could be made.
std::string make_temp_folder(const std::string& stem);
std::string make_temp_folder(const std::string& parent, const std::string& stem);
// Removes the folder and everything below it (links are removed, not followed).
void remove_tree(const std::string& path);
// A fresh folder <TMPDIR>/<stem>-XXXXXX, removed with everything in it when the program ends
// (not when a child forked from it does); std::runtime_error when none can be made.
std::string make_program_temp_folder(const std::string& stem);

}  // namespace qarn::test

#endif
