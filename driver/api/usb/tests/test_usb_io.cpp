// usb_io over a scripted transport device: endpoint discovery, argument checks, status mapping,
// time-out growth, resumed writes, product version and the owner record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "api/usb/device_arbitration.h"
#include "api/usb/usb_io.h"
#include "api/usb/usb_status.h"
#include "support/usb_test_support.h"
#include "test_support/log_capture.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::usb;
using qarn::usb::test::fake_device;
using qarn::usb::test::make_config;
using qarn::usb::test::make_interface;

namespace {

uint16_t g_next_pid = 0x100;

// A fake device with a vendor-specific interface carrying bulk 0x81/0x02 and interrupt 0x83;
// each fixture gets its own product id so owner records never meet.
struct usb_io_fixture : ::testing::Test {
    // The fixture holds its own reference to the device, so tests can still inspect dev after the
    // usb_io object has closed or gone.
    fake_device* dev = new fake_device;
    usb_io* io = nullptr;

    // Tests that need other endpoints replace configs[0] before calling open(). Each endpoint is
    // an address and a type, 2 for bulk and 3 for interrupt; bit 0x80 of the address marks the
    // direction towards the host.
    void SetUp() override {
        dev->descriptor.idProduct = g_next_pid++;
        dev->configs.push_back(
            make_config({make_interface(255, {{0x81, 2}, {0x02, 2}, {0x83, 3}})}));
    }
    void TearDown() override {
        // Releases io before the device it works on. A test that drops the last reference itself
        // must set io to nullptr, or it would be released a second time here.
        if (io) io->release();
        libusb_unref_device(dev);
    }
    // Returns the object whether or not opening worked, so tests of failure can use it as well. It
    // overwrites io, so an earlier object has to be released first.
    usb_io* open() {
        io = new usb_io(nullptr, dev, dev->descriptor.bcdUSB, dev->descriptor.idVendor,
                        dev->descriptor.idProduct, dev->address);
        io->open();
        return io;
    }
};

TEST_F(usb_io_fixture, transfers_on_unopened_object_answer_not_started_and_move_nothing) {
    // Built by hand because the open() helper would also open it.
    io = new usb_io(nullptr, dev, 0x200, 0x1234, dev->descriptor.idProduct, 3);
    char buffer[8] = {};
    int length = 8;
    EXPECT_EQ(io->read_bulk(buffer, &length), USB_STATUS_NOT_START);
    // The refused call leaves the caller's length at 8, unlike a transfer that was tried and
    // failed, which reports the bytes moved.
    EXPECT_EQ(length, 8);
    EXPECT_EQ(io->write_bulk(buffer, &length), USB_STATUS_NOT_START);
    EXPECT_EQ(io->read_interrupt(buffer, &length), USB_STATUS_NOT_START);
    EXPECT_EQ(io->control_io(0xC0, 1, 0, 0, buffer, &length), USB_STATUS_NOT_START);
    EXPECT_EQ(io->last_error(), USB_STATUS_NOT_START);
}

TEST_F(usb_io_fixture, null_length_answers_invalid_parameter_and_keeps_last_status) {
    open();
    ASSERT_TRUE(io->is_open());
    ASSERT_EQ(io->last_error(), 0);
    char buffer[4];
    EXPECT_EQ(io->read_bulk(buffer, nullptr), USB_STATUS_INVALID_PARAMETER);
    // A wrong argument is answered only through the return value; last_error still holds the
    // result of the open.
    EXPECT_EQ(io->last_error(), 0);
}

TEST_F(usb_io_fixture, missing_endpoint_answers_not_supported) {
    dev->configs[0] = make_config({make_interface(255, {{0x81, 2}, {0x02, 2}})});
    open();
    char buffer[4];
    int length = 4;
    EXPECT_EQ(io->read_interrupt(buffer, &length), USB_STATUS_DEVICE_NOT_SUPPORT);
    // The missing endpoint is likewise reported to the caller without replacing the last status.
    EXPECT_EQ(io->last_error(), 0);
}

TEST_F(usb_io_fixture, endpoint_addresses_are_kept_whole) {
    dev->configs[0] = make_config({make_interface(255, {{0x85, 2}, {0x06, 2}, {0x87, 3}})});
    open();
    // The direction bit stays in the stored address: 0x85 is endpoint 5 towards the host and must
    // not be cut down to 5, since the transfer below hands the address to the transport as it is.
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, true).address, 0x85);
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, false).address, 0x06);
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_INTERRUPT, true).address, 0x87);
    uint8_t used = 0;
    dev->bulk = [&](uint8_t ep, unsigned char*, int length, int* moved, unsigned) {
        used = ep;
        *moved = length;
        return 0;
    };
    char buffer[4];
    int length = 4;
    EXPECT_EQ(io->read_bulk(buffer, &length), 0);
    EXPECT_EQ(used, 0x85);
}

TEST_F(usb_io_fixture, still_image_interface_displaces_vendor_specific_one) {
    // The still image interface (class 6) stands between two vendor-specific ones, so the test
    // covers both orders: it replaces the endpoints found before it, and 0x88 after it does not
    // replace 0x84.
    dev->configs[0] =
        make_config({make_interface(255, {{0x81, 2}, {0x02, 2}}),
                     make_interface(6, {{0x84, 2}, {0x05, 2}}), make_interface(255, {{0x88, 2}})});
    open();
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, true).address, 0x84);
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, true).interface_number, 1);
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, false).address, 0x05);
    // Each interface in use is claimed once.
    EXPECT_EQ(dev->claimed, std::vector<int>({1}));
}

// Interfaces are claimed and released by their bInterfaceNumber, not by their place in the
// configuration (alternate settings, listed as interfaces of their own, share one number).
TEST_F(usb_io_fixture, interfaces_are_claimed_by_their_numbers) {
    libusb_config_descriptor c =
        make_config({make_interface(3, {{0x84, 3}}), make_interface(255, {{0x81, 2}, {0x02, 2}}),
                     make_interface(6, {{0x83, 3}})});
    // Entries 1 and 2 both get number 4, the second as an alternate setting. Claiming by position
    // would ask for 1 and 2; claiming by number without removing duplicates would ask for 4 twice.
    c.interface[0].altsetting[0].bInterfaceNumber = 0;
    c.interface[1].altsetting[0].bInterfaceNumber = 4;
    c.interface[2].altsetting[0].bInterfaceNumber = 4;
    c.interface[2].altsetting[0].bAlternateSetting = 1;
    dev->configs[0] = c;
    open();
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, true).interface_number, 4);
    // Comes from the alternate setting at entry 2. The interrupt endpoint 0x84 of the class 3
    // interface is passed over.
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_INTERRUPT, true).address, 0x83);
    EXPECT_EQ(dev->claimed, std::vector<int>({4}));
    // Closes explicitly instead of waiting for TearDown, so that the list of released interfaces
    // can be checked.
    io->close();
    EXPECT_EQ(dev->released, std::vector<int>({4}));
}

TEST_F(usb_io_fixture, other_interface_classes_are_skipped_and_pipes_fill_in) {
    // Class 3 is not used even though it offers bulk endpoints, so the addresses have to come from
    // the pipes. The outgoing address proves it: the interface would give 0x02, the pipes give
    // 0x03.
    dev->configs[0] = make_config({make_interface(3, {{0x81, 2}, {0x02, 2}})});
    dev->pipes = {{0x82, 2}, {0x81, 2}, {0x03, 2}, {0x84, 3}};
    open();
    // A later pipe of the same type and direction overwrites an earlier one.
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, true).address, 0x81);
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_BULK, false).address, 0x03);
    EXPECT_EQ(io->endpoint(LIBUSB_TRANSFER_TYPE_INTERRUPT, true).address, 0x84);
}

TEST_F(usb_io_fixture, control_request_moving_no_bytes_succeeds_with_length_zero) {
    open();
    dev->control = [](uint8_t, uint8_t, uint16_t, uint16_t, unsigned char*, uint16_t, unsigned) {
        return 0;
    };
    char buffer[16];
    int length = 16;
    EXPECT_EQ(io->control_io(0x40, 0x10, 1, 2, buffer, &length), 0);
    // Zero bytes is a valid outcome for a control request, so the length goes from 16 to 0 and the
    // status stays 0.
    EXPECT_EQ(length, 0);
}

TEST_F(usb_io_fixture, control_request_passes_setup_and_reports_count) {
    open();
    uint16_t seen_length = 0;
    dev->control = [&](uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                       unsigned char* data, uint16_t length, unsigned) {
        EXPECT_EQ(type, 0xC0);
        EXPECT_EQ(request, 0x22);
        EXPECT_EQ(value, 0x1234);
        EXPECT_EQ(index, 7);
        seen_length = length;
        memcpy(data, "abc", 3);
        return 3;
    };
    // Zero-filled because the transport copies just the three letters; the string comparison below
    // needs the terminator that is already there.
    char buffer[8] = {};
    // 0x10008 & 0xFFFF is 8, the real size of the buffer. On return the variable holds the 3 bytes
    // moved.
    int length = 0x10008;  // only the low 16 bits go out as wLength
    EXPECT_EQ(io->control_io(0xC0, 0x22, 0x1234, 7, buffer, &length), 0);
    EXPECT_EQ(seen_length, 8);
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(buffer, "abc");
}

struct mapping_case {
    int transport;
    int status;
};

class status_mapping : public ::testing::TestWithParam<mapping_case> {};

TEST_P(status_mapping, transport_results_map_to_driver_statuses) {
    EXPECT_EQ(usb_error_to_status(GetParam().transport), GetParam().status);
}

// Results of 0 or more are byte counts and map to 0, as 12 does. Several errors share one status
// (-1 and -9 give 269, -8 and -11 give 258), and codes without a mapping, such as -5 or -99, come
// back unchanged. The numbers are written out so that a changed constant makes a row fail.
INSTANTIATE_TEST_SUITE_P(
    table, status_mapping,
    ::testing::Values(mapping_case{0, 0}, mapping_case{12, 0}, mapping_case{-1, 269},
                      mapping_case{-9, 269}, mapping_case{-2, 256}, mapping_case{-3, 259},
                      mapping_case{-4, 0xDE00}, mapping_case{-6, 0xDE02}, mapping_case{-7, 270},
                      mapping_case{-8, 258}, mapping_case{-11, 258}, mapping_case{-5, -5},
                      mapping_case{-10, -10}, mapping_case{-12, -12}, mapping_case{-99, -99}));

TEST_F(usb_io_fixture, transfer_errors_become_the_last_status) {
    open();
    dev->interrupt = [](uint8_t, unsigned char*, int, int* moved, unsigned) {
        *moved = 0;
        return LIBUSB_ERROR_NO_DEVICE;
    };
    char buffer[8];
    int length = 8;
    EXPECT_EQ(io->read_interrupt(buffer, &length), USB_STATUS_DEVICE_NOT_FOUND);
    // The length is updated on failure as well, from the requested 8 to the 0 bytes moved.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(io->last_error(), USB_STATUS_DEVICE_NOT_FOUND);
}

// When all the requested bytes arrived, the time-out is not treated as an error but as a sign that
// the limit is too tight: one such read takes it from 1000 to 1500, both in the object and on the
// device's pipe.
TEST_F(usb_io_fixture, full_read_despite_timeout_succeeds_and_grows_the_timeout) {
    open();
    dev->bulk = [](uint8_t, unsigned char*, int length, int* moved, unsigned) {
        *moved = length;
        return LIBUSB_ERROR_TIMEOUT;
    };
    char buffer[64];
    int length = 64;
    EXPECT_EQ(io->read_bulk(buffer, &length), 0);
    EXPECT_EQ(length, 64);
    EXPECT_EQ(io->get_timeout(), 1500u);
    EXPECT_EQ(dev->pipe_timeout, 1500u);
    io->set_timeout(12000);
    EXPECT_EQ(io->read_bulk(buffer, &length), 0);
    // A time-out already set to 12000 is left as it is by the same kind of read.
    EXPECT_EQ(io->get_timeout(), 12000u);
}

TEST_F(usb_io_fixture, short_read_with_timeout_reports_timeout_and_bytes) {
    open();
    dev->bulk = [](uint8_t, unsigned char*, int, int* moved, unsigned) {
        *moved = 10;
        return LIBUSB_ERROR_TIMEOUT;
    };
    char buffer[64];
    int length = 64;
    EXPECT_EQ(io->read_bulk(buffer, &length), USB_STATUS_TIMEOUT);
    EXPECT_EQ(length, 10);
    // An incomplete read does not raise the time-out; it keeps its initial 1000.
    EXPECT_EQ(io->get_timeout(), 1000u);
}

TEST_F(usb_io_fixture, write_resumes_after_partial_progress) {
    open();
    std::string received;
    int calls = 0;
    dev->bulk = [&](uint8_t ep, unsigned char* data, int length, int* moved, unsigned) {
        EXPECT_EQ(ep, 0x02);
        ++calls;
        // Accepts at most 4 bytes per call, so 10 bytes go out as 4, 4 and 2. The first two calls
        // end in a time-out with progress, which makes the write go on from the next unsent byte;
        // the third completes.
        const int n = std::min(length, 4);
        received.append(reinterpret_cast<char*>(data), static_cast<size_t>(n));
        *moved = n;
        return n < length ? LIBUSB_ERROR_TIMEOUT : 0;
    };
    char text[] = "0123456789";
    int length = 10;
    uint64_t last = 0;
    EXPECT_EQ(io->write_bulk(text, &length, &last), 0);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(received, "0123456789");
    EXPECT_EQ(calls, 3);
    // The optional third argument reports the final transfer alone, 2 bytes here, while length
    // holds the total of 10.
    EXPECT_EQ(last, 2u);
}

TEST_F(usb_io_fixture, write_stops_at_the_first_transfer_that_ends_short) {
    // A time-out that moved nothing and a hard error after some progress: one call each, the
    // bytes moved reported, the status of the error.
    const struct {
        const char* what;
        int moved, error;
        uint32_t status;
    } rows[] = {{"time-out, nothing moved", 0, LIBUSB_ERROR_TIMEOUT, USB_STATUS_TIMEOUT},
                {"hard error after progress", 3, LIBUSB_ERROR_PIPE, USB_STATUS_IO}};
    // One open object serves both rows, so the second also shows that a write still reaches the
    // transport after an earlier one timed out.
    open();
    for (const auto& r : rows) {
        int calls = 0;
        dev->bulk = [&](uint8_t, unsigned char*, int, int* moved, unsigned) {
            ++calls;
            *moved = r.moved;
            return r.error;
        };
        char text[] = "0123456789";
        int length = 10;
        EXPECT_EQ(io->write_bulk(text, &length), r.status) << r.what;
        EXPECT_EQ(length, r.moved) << r.what;
        EXPECT_EQ(calls, 1) << r.what;
    }
}

struct version_case {
    std::string product;
    int version;
};

TEST_F(usb_io_fixture, version_comes_from_the_product_string) {
    // The number is read after "(V" up to the first non-digit, so "(V2.5)" gives 2, and "(V17"
    // needs no closing bracket. Without the marker the version is 1. In the long strings a marker
    // after 120 characters is still found, while one after 200 lies beyond the cut and falls back
    // to 1.
    const version_case cases[] = {{"Scanner G100(V2.5)", 2},
                                  {"Scanner G100", 1},
                                  {"X(V17", 17},
                                  // As long as the buffer: cut, terminated, then searched.
                                  {std::string(120, 'a') + "(V3.0)" + std::string(40, 'b'), 3},
                                  {std::string(200, 'c') + "(V9)", 1}};
    for (const auto& c : cases) {
        dev->descriptor.iProduct = 2;
        dev->strings = {{2, c.product}};
        open();
        EXPECT_EQ(io->get_version(), c.version) << c.product;
        // Each case needs a fresh object, and the earlier one must let go of the device first, or
        // the next open would find it held.
        io->release();
        io = nullptr;
    }
}

TEST_F(usb_io_fixture, failed_transport_open_maps_status_and_sets_text) {
    qarn::test::log_capture log;
    dev->open_result = LIBUSB_ERROR_ACCESS;
    open();
    EXPECT_FALSE(io->is_open());
    EXPECT_EQ(io->last_error(), USB_STATUS_ACCESS_DENIED);
    EXPECT_FALSE(io->error_text().empty());
    // A device the user may not open names the rule that gives access.
    EXPECT_TRUE(log.contains(log_level::critical, QARN_UDEV_RULE_FILE)) << QARN_UDEV_RULE_FILE;
    // The failed open keeps no owner record.
    auto* record = new shared_memory(io->device_key());
    // Being the owner means that no other holder had the record. The failed io still exists at
    // this point, so the record was given up by the failed open and not by the object's
    // destruction.
    EXPECT_TRUE(record->is_owner());
    record->release();
}

TEST_F(usb_io_fixture, a_second_open_of_a_held_device_names_the_holder) {
    open();
    ASSERT_TRUE(io->is_open());
    // Same vendor, product and address as the first object, hence the same device key and the same
    // owner record.
    auto* second = new usb_io(nullptr, dev, 0x200, dev->descriptor.idVendor,
                              dev->descriptor.idProduct, dev->address);
    second->open();
    EXPECT_FALSE(second->is_open());
    EXPECT_EQ(second->last_error(), USB_STATUS_OPENED_BY_OTHER);
    // Both objects live in this process, so the holder to be named is the test's own pid.
    const std::string expected = "(pid: " + std::to_string(getpid()) + ")";
    EXPECT_NE(second->error_text().find(expected), std::string::npos) << second->error_text();
    EXPECT_NE(second->error_text().find("driver_usb_usb_io"), std::string::npos);
    // TearDown knows only io, so the second object has to be released here.
    second->release();
}

TEST_F(usb_io_fixture, releasing_the_last_reference_closes_the_device) {
    open();
    // Taken while the object still exists; the key is needed after the last release to look at the
    // owner record.
    const uint64_t key = io->device_key();
    EXPECT_EQ(key, make_device_key(0x1234, dev->descriptor.idProduct, "address 3"));
    io->add_ref();
    // release() returns the references that remain. At 1 the device must stay open; only the drop
    // to 0 closes it and frees the owner record.
    EXPECT_EQ(io->release(), 1);
    EXPECT_TRUE(dev->is_open);
    EXPECT_EQ(io->release(), 0);
    io = nullptr;
    EXPECT_FALSE(dev->is_open);
    auto* record = new shared_memory(key);
    EXPECT_TRUE(record->is_owner());
    record->release();
}

TEST_F(usb_io_fixture, close_offline_answers_not_found_afterwards) {
    open();
    io->close_offline();
    EXPECT_FALSE(dev->is_open);
    char buffer[4];
    int length = 4;
    // After close_offline a transfer answers that the device is gone, not USB_STATUS_NOT_START as
    // on an object that was never opened.
    EXPECT_EQ(io->read_bulk(buffer, &length), USB_STATUS_DEVICE_NOT_FOUND);
}

}  // namespace
