// Helpers of the scanner core's tests: the driver tests' fake family, a private data folder
// with its own debug.cfg, and the capture of driver log lines.
#pragma once

#include <string>

#include "test_support/fake_family.h"
#include "test_support/log_capture.h"

namespace qarn::test {

// The local data folder of this test program (a fresh temporary folder set up before main).
const std::string& test_data_folder();
// Replaces debug.cfg with `text` (read by scanners constructed afterwards).
void write_debug_cfg(const std::string& text);

}  // namespace qarn::test
