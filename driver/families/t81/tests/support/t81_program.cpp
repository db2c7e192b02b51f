// The t81 tests' program: every folder the driver reads or writes lives under one temporary
// folder, removed at exit, and the driver runs on the test clock.
#include <gtest/gtest.h>

#include "test_support/usb_test_program.h"

namespace {

const bool folder_ready = !qarn::test::usb_program_folder("t81-tests").empty();

}  // namespace
