// The real-libusb adapter reads a scanner's serial number when the scanner arrives, before
// anyone has opened it, so that a returning scanner can be told from another unit of its model.
// The libusb calls are stood in for: no real scanner is attached here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "api/usb/libusb_backend.h"

using namespace qarn;

namespace {

using qarn::usb::libusb_serial_calls;
using qarn::usb::read_serial_number;

// Stand-ins for the libusb calls of the serial-number read, with a record of what was done.
struct fake_libusb {
    static fake_libusb* current;
    uint8_t serial_index = 3;
    int descriptor_result = 0;
    int open_result = 0;
    std::string serial = "SN0123456789";
    int read_result = 0;  // 0: the serial's length
    int opened = 0, closed = 0;
    ::libusb_device_handle* read_through = nullptr;

    static ::libusb_device_handle* own_handle() {
        static char h;
        return reinterpret_cast<::libusb_device_handle*>(&h);
    }
    static int get_device_descriptor(::libusb_device*, ::libusb_device_descriptor* d) {
        *d = {};
        d->iSerialNumber = current->serial_index;
        return current->descriptor_result;
    }
    static int open(::libusb_device*, ::libusb_device_handle** h) {
        if (current->open_result != 0) return current->open_result;
        ++current->opened;
        *h = own_handle();
        return 0;
    }
    static void close(::libusb_device_handle* h) {
        if (h == own_handle()) ++current->closed;
    }
    static int get_string_ascii(::libusb_device_handle* h, uint8_t index, unsigned char* data,
                                int length) {
        current->read_through = h;
        if (index != current->serial_index) return ::LIBUSB_ERROR_PIPE;
        if (current->read_result != 0) return current->read_result;
        const int n = std::min<int>(length, int(current->serial.size()));
        memcpy(data, current->serial.data(), size_t(n));
        return n;
    }
};
fake_libusb* fake_libusb::current = nullptr;
const libusb_serial_calls fake_calls{&fake_libusb::get_device_descriptor, &fake_libusb::open,
                                     &fake_libusb::close, &fake_libusb::get_string_ascii};

TEST(libusb_serial, read_at_arrival_and_while_open) {
    char device_object;
    auto* device = reinterpret_cast<::libusb_device*>(&device_object);
    char open_object;
    auto* open_handle = reinterpret_cast<::libusb_device_handle*>(&open_object);
    struct read_case {
        const char* what;
        bool device_open;
        uint8_t serial_index;
        int descriptor_result, open_result, read_result;
        const char* serial;
        int opened;  // handles opened (and closed again) for the read
    };
    const read_case cases[] = {
        {"at arrival: opened for the read", false, 3, 0, 0, 0, "SN0123456789", 1},
        {"while open: through the open handle", true, 3, 0, 0, 0, "SN0123456789", 0},
        {"no serial-number string", false, 0, 0, 0, 0, "", 0},
        {"descriptor refused", false, 3, ::LIBUSB_ERROR_IO, 0, 0, "", 0},
        {"open refused", false, 3, 0, ::LIBUSB_ERROR_ACCESS, 0, "", 0},
        {"read refused", false, 3, 0, 0, ::LIBUSB_ERROR_PIPE, "", 1},
    };
    for (const auto& c : cases) {
        fake_libusb fake;
        fake_libusb::current = &fake;
        fake.serial_index = c.serial_index;
        fake.descriptor_result = c.descriptor_result;
        fake.open_result = c.open_result;
        fake.read_result = c.read_result;
        EXPECT_EQ(read_serial_number(device, c.device_open ? open_handle : nullptr, fake_calls),
                  c.serial)
            << c.what;
        EXPECT_EQ(fake.opened, c.opened) << c.what;
        EXPECT_EQ(fake.closed, c.opened) << c.what;
        if (c.device_open) {
            EXPECT_EQ(fake.read_through, open_handle) << c.what;
        }
    }
    fake_libusb::current = nullptr;
}

}  // namespace
