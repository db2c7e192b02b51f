// Shared pieces of the simulator's tests: a temp folder, a server with one echo device and an
// open handle to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "usbsim/client.h"
#include "usbsim/echo_device.h"
#include "usbsim/server.h"

namespace qarn::usbsim::test {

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
    void serve(std::shared_ptr<qarn::usbsim::echo_device> dev);

    std::unique_ptr<temp_dir> dir;
    std::unique_ptr<qarn::usbsim::server> srv;
    std::shared_ptr<qarn::usbsim::echo_device> dev;
    std::unique_ptr<qarn::usbsim::device_handle> handle;
};

qarn::usbsim::bytes pattern(size_t n, unsigned seed = 1);

}  // namespace qarn::usbsim::test
