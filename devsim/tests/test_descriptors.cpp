// Descriptors, strings and the pipe list read back through the client.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"
#include "usbsim/wire.h"

using namespace usbsim;
using usbsim_test::echo_fixture;

namespace {

class descriptors : public echo_fixture {};

TEST_F(descriptors, device_descriptor_carries_the_configured_identity) {
    echo_options o;
    o.vendor_id = 0x1A2B;
    o.product_id = 0x3C4D;
    o.bcd_usb = 0x0210;
    serve(std::make_shared<echo_device>("scan-1", o));
    device_descriptor d;
    ASSERT_EQ(handle->get_device_descriptor(d), success);
    EXPECT_EQ(d.bLength, 18);
    EXPECT_EQ(d.idVendor, 0x1A2B);
    EXPECT_EQ(d.idProduct, 0x3C4D);
    EXPECT_EQ(d.bcdUSB, 0x0210);
    EXPECT_EQ(d.bNumConfigurations, 1);
    EXPECT_EQ(d.iManufacturer, 1);
    EXPECT_EQ(d.iProduct, 2);
    EXPECT_EQ(d.iSerialNumber, 3);

    const device_info& info = handle->info();
    EXPECT_EQ(info.name, "scan-1");
    EXPECT_EQ(info.vendor_id, 0x1A2B);
    EXPECT_EQ(info.product_id, 0x3C4D);
    EXPECT_GE(info.address, 1);
    EXPECT_EQ(info.port, 1);
    EXPECT_NE(info.session, 0u);
}

TEST_F(descriptors, configuration_lists_interface_and_three_pipes) {
    serve(std::make_shared<echo_device>("e1"));
    config_descriptor c;
    ASSERT_EQ(handle->get_config_descriptor(0, c), success);
    EXPECT_EQ(c.bNumInterfaces, 1);
    EXPECT_EQ(c.wTotalLength, 9 + 9 + 3 * 7);
    ASSERT_EQ(c.interfaces.size(), 1u);
    ASSERT_EQ(c.interfaces[0].altsettings.size(), 1u);
    const interface_descriptor& alt = c.interfaces[0].altsettings[0];
    EXPECT_EQ(alt.bInterfaceClass, 0xFF);
    ASSERT_EQ(alt.endpoints.size(), 3u);
    EXPECT_EQ(alt.endpoints[0].bEndpointAddress, 0x81);
    EXPECT_EQ(alt.endpoints[0].bmAttributes, 2);
    EXPECT_EQ(alt.endpoints[0].wMaxPacketSize, 512);
    EXPECT_EQ(alt.endpoints[1].bEndpointAddress, 0x02);
    EXPECT_EQ(alt.endpoints[2].bEndpointAddress, 0x83);
    EXPECT_EQ(alt.endpoints[2].bmAttributes, 3);

    const auto& pipes = handle->info().pipes;
    ASSERT_EQ(pipes.size(), 3u);
    EXPECT_EQ(pipes[0].endpoint, 0x81);
    EXPECT_EQ(pipes[0].type, transfer_type::bulk);
    EXPECT_EQ(pipes[2].endpoint, 0x83);
    EXPECT_EQ(pipes[2].type, transfer_type::interrupt);
    EXPECT_EQ(pipes[2].max_packet_size, 64);
}

TEST_F(descriptors, strings_in_two_languages) {
    auto d = std::make_shared<echo_device>("e1");
    d->set_languages({0x0409, 0x0804});
    d->set_string(2, "Echo Device");
    d->set_string(2, "回声设备", 0x0804);
    d->set_string(3, "SN-42");
    serve(d);
    std::vector<uint16_t> langs;
    ASSERT_EQ(handle->get_languages(langs), success);
    EXPECT_EQ(langs, (std::vector<uint16_t>{0x0409, 0x0804}));
    std::string ascii;
    ASSERT_EQ(handle->get_string_ascii(3, ascii), success);
    EXPECT_EQ(ascii, "SN-42");
    std::u16string text;
    ASSERT_EQ(handle->get_string(2, 0x0804, text), success);
    EXPECT_EQ(text, u"回声设备");
    ASSERT_EQ(handle->get_string(2, 0x0409, text), success);
    EXPECT_EQ(text, u"Echo Device");
    EXPECT_EQ(handle->get_string_ascii(9, ascii), error_pipe);  // no such string
    EXPECT_EQ(handle->get_string_ascii(0, ascii), error_invalid_param);
}

TEST_F(descriptors, descriptor_read_is_cut_to_the_requested_length) {
    serve(std::make_shared<echo_device>("e1"));
    uint8_t head[9] = {};
    size_t got = 0;
    ASSERT_EQ(handle->get_descriptor(descriptor_config, 0, 0, head, sizeof(head), got), success);
    EXPECT_EQ(got, 9u);
    EXPECT_EQ(head[1], descriptor_config);
    EXPECT_EQ(head[2] | (head[3] << 8), 39);
    ASSERT_EQ(handle->get_descriptor(descriptor_config, 1, 0, head, sizeof(head), got),
              error_pipe);  // only one configuration
}

TEST_F(descriptors, hidden_descriptors_and_pipes_are_missing) {
    auto d = std::make_shared<echo_device>("e1");
    d->hide_descriptor(descriptor_config);
    d->hide_descriptor(descriptor_string);
    d->hide_pipe(0x83);
    serve(d);
    config_descriptor c;
    EXPECT_EQ(handle->get_config_descriptor(0, c), error_pipe);
    std::vector<uint16_t> langs;
    EXPECT_EQ(handle->get_languages(langs), error_pipe);
    device_descriptor dd;
    EXPECT_EQ(handle->get_device_descriptor(dd), success);
    ASSERT_EQ(handle->info().pipes.size(), 2u);
    uint8_t buf[8];
    int n = -1;
    EXPECT_EQ(handle->interrupt_transfer(0x83, buf, 8, &n, 100), error_not_found);
    EXPECT_EQ(n, 0);
}

TEST_F(descriptors, raw_configuration_is_served_as_it_stands) {
    auto d = std::make_shared<echo_device>("e1");
    // Announces one interface but carries two interface descriptors (an alternate setting).
    configuration_config c;
    c.interfaces.push_back({});
    c.interfaces[0].endpoints.push_back({0x81, transfer_type::bulk, 512, 0});
    c.raw = {9, 2, 34,   0, 1, 1,    0, 0xC0, 50,  //
             9, 4, 0,    0, 1, 0xFF, 0, 0,    0,   //
             7, 5, 0x81, 2, 0, 2,    0,            //
             9, 4, 0,    1, 0, 6,    1, 1,    0};
    d->set_configurations({c});
    serve(d);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(handle->get_raw_config_descriptor(0, bytes), success);
    EXPECT_EQ(bytes, c.raw);
    config_descriptor parsed;
    ASSERT_EQ(parse_config_descriptor(bytes.data(), bytes.size(), parsed), success);
    ASSERT_EQ(parsed.interfaces.size(), 1u);
    ASSERT_EQ(parsed.interfaces[0].altsettings.size(), 2u);
    EXPECT_EQ(parsed.interfaces[0].altsettings[1].bInterfaceClass, 6);
}

// Damaged configuration bytes never make the parser read past them.
TEST(config_parser, damaged_bytes_are_refused_or_cut) {
    const std::vector<uint8_t> good = {9, 2,    25, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0,
                                       1, 0xFF, 0,  0, 0, 7, 5, 0x81, 2,  0, 2, 0};
    struct damaged {
        const char* what;
        std::vector<uint8_t> data;
        int result;
        size_t endpoints;
    };
    std::vector<damaged> cases = {
        {"whole", good, success, 1},
        {"too short for a header", {9, 2, 25, 0}, error_io, 0},
        {"wrong type", {9, 1, 9, 0, 0, 1, 0, 0, 0}, error_io, 0},
        {"cut inside the endpoint", std::vector<uint8_t>(good.begin(), good.end() - 3), success, 0},
        {"total length beyond the bytes",
         [&] {
             auto v = good;
             v[2] = 200;
             return v;
         }(),
         success, 1},
        {"descriptor of length 0",
         [&] {
             auto v = good;
             v[18] = 0;
             return v;
         }(),
         success, 0},
        {"descriptor running past the total",
         [&] {
             auto v = good;
             v[18] = 60;
             return v;
         }(),
         success, 0},
    };
    for (const auto& c : cases) {
        config_descriptor out;
        EXPECT_EQ(parse_config_descriptor(c.data.data(), c.data.size(), out), c.result) << c.what;
        size_t eps = 0;
        for (const auto& i : out.interfaces)
            for (const auto& a : i.altsettings) eps += a.endpoints.size();
        EXPECT_EQ(eps, c.endpoints) << c.what;
    }
}

TEST(device_listing, lists_only_device_sockets_in_name_order) {
    usbsim_test::temp_dir dir;
    server srv(dir.path());
    ASSERT_EQ(srv.plug(std::make_shared<echo_device>("b")), success);
    ASSERT_EQ(srv.plug(std::make_shared<echo_device>("a")), success);
    FILE* f = std::fopen((dir.path() + "/c.usb").c_str(), "w");  // a plain file, no socket
    ASSERT_TRUE(f);
    std::fclose(f);
    auto list = list_devices(dir.path());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], dir.path() + "/a.usb");
    EXPECT_EQ(device_name(list[1]), "b");
    EXPECT_TRUE(list_devices(dir.path() + "/missing").empty());
    EXPECT_EQ(srv.plug(std::make_shared<echo_device>("a")), error_busy);
    EXPECT_EQ(srv.plug(std::make_shared<echo_device>("../x")), error_invalid_param);
    EXPECT_EQ(srv.plug(std::make_shared<echo_device>(".hidden")), error_invalid_param);
}

TEST(device_listing, open_of_a_missing_device_is_no_device) {
    usbsim_test::temp_dir dir;
    device_handle h(dir.path() + "/nothing.usb");
    EXPECT_EQ(h.open(), error_no_device);
    uint8_t b[4];
    EXPECT_EQ(h.bulk_transfer(0x81, b, 4, nullptr, 10), error_no_device);
}

TEST(error_names, match_the_libusb_texts) {
    EXPECT_STREQ(error_name(0), "LIBUSB_SUCCESS");
    EXPECT_STREQ(error_name(error_timeout), "LIBUSB_ERROR_TIMEOUT");
    EXPECT_STREQ(error_name(error_other), "LIBUSB_ERROR_OTHER");
    EXPECT_STREQ(error_name(-13), "Unknown error");
    int code = 0;
    EXPECT_TRUE(parse_error("LIBUSB_ERROR_PIPE", code));
    EXPECT_EQ(code, error_pipe);
    EXPECT_TRUE(parse_error("no_device", code));
    EXPECT_EQ(code, error_no_device);
    EXPECT_TRUE(parse_error("-7", code));
    EXPECT_EQ(code, error_timeout);
    EXPECT_FALSE(parse_error("3", code));
    EXPECT_FALSE(parse_error("nonsense", code));
}

}  // namespace
