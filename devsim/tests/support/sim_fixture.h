// Shared pieces of the simulator's tests: a temp folder, a server with one echo device and an
// open handle to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "usbsim/client.h"
#include "usbsim/echo_device.h"
#include "usbsim/server.h"

namespace usbsim_test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class echo_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Plugs `dev` and opens `handle` on it.
    void serve(std::shared_ptr<usbsim::echo_device> dev);

    std::unique_ptr<temp_dir> dir;
    std::unique_ptr<usbsim::server> srv;
    std::shared_ptr<usbsim::echo_device> dev;
    std::unique_ptr<usbsim::device_handle> handle;
};

usbsim::bytes pattern(size_t n, unsigned seed = 1);

}  // namespace usbsim_test
