// Private folders of a driver test program: every folder the driver reads or writes lives
// under one temporary folder of the program's own, never in the real account's folders.
#pragma once

#include <string>

namespace qarn::test {

// TMPDIR, or /tmp without it.
std::string temp_parent();
// A fresh folder <parent>/<stem>-XXXXXX; empty when none could be made.
std::string make_temp_folder(const std::string& parent, const std::string& stem);
// Removes the folder and everything below it (links are removed, not followed).
void remove_tree(const std::string& path);
// The program's own folder: a fresh <TMPDIR>/<stem>-XXXXXX that the driver's local data, data,
// config and home folders point at (std::runtime_error when it cannot be made), removed with
// everything in it when the program ends.
std::string make_program_folders(const std::string& stem);

}  // namespace qarn::test
