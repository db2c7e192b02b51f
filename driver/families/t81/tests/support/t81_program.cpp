// The t81 tests' program: every folder the driver reads or writes lives under one temporary
// folder, removed at exit, and the driver runs on the test clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "api/usb/usb_manager.h"
#include "test_support/program_folders.h"
#include "test_support/test_clock.h"

namespace {

// The USB layer's threads read the test clock: they end with the tests, before the program's
// static objects (the clock among them) are destroyed in an order the link decides.
class usb_layer_ending : public ::testing::Environment {
public:
    void TearDown() override { qarn::usb::usb_manager::destroy_instance(); }
};

struct program_folders {
    std::string root;
    program_folders() {
        root = qarn::test::make_program_folders("t81-tests");
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        ::testing::AddGlobalTestEnvironment(new usb_layer_ending);
    }
    ~program_folders() {
        qarn::usb::usb_manager::destroy_instance();
        qarn::test::remove_tree(root);
    }
};

program_folders& folders() {
    static program_folders f;
    return f;
}
const bool folders_ready = !folders().root.empty() && (qarn::test::test_clock::instance(), true);

}  // namespace
