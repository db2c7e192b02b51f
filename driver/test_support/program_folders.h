// Private folders of a driver test program: every folder the driver reads or writes lives
// under one temporary folder of the program's own, never in the real account's folders.
#pragma once

#include <string>

#include "temp_folders.h"

namespace qarn::test {

// The program's own folder: a fresh <TMPDIR>/<stem>-XXXXXX that the driver's local data, data,
// config and home folders point at (std::runtime_error when it cannot be made), removed with
// everything in it when the program ends.
std::string make_program_folders(const std::string& stem);

}  // namespace qarn::test
