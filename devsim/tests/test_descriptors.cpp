// Descriptors, strings and the pipe list read back through the client.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"
#include "usbsim/wire.h"

using namespace qarn::usbsim;
using qarn::usbsim::test::echo_fixture;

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
    // A USB device descriptor is always 18 bytes long.
    EXPECT_EQ(d.bLength, 18);
    EXPECT_EQ(d.idVendor, 0x1A2B);
    EXPECT_EQ(d.idProduct, 0x3C4D);
    EXPECT_EQ(d.bcdUSB, 0x0210);
    EXPECT_EQ(d.bNumConfigurations, 1);
    // These are string indexes, not texts: 1, 2 and 3 are the numbers under which the strings are
    // then requested.
    EXPECT_EQ(d.iManufacturer, 1);
    EXPECT_EQ(d.iProduct, 2);
    EXPECT_EQ(d.iSerialNumber, 3);

    const device_info& info = handle->info();
    EXPECT_EQ(info.name, "scan-1");
    EXPECT_EQ(info.vendor_id, 0x1A2B);
    EXPECT_EQ(info.product_id, 0x3C4D);
    // USB keeps address 0 for a device that has not been given one yet, so 1 is the lowest valid
    // address; the exact number is left open.
    EXPECT_GE(info.address, 1);
    EXPECT_EQ(info.port, 1);
    EXPECT_NE(info.session, 0u);
}

TEST_F(descriptors, configuration_lists_interface_and_three_pipes) {
    serve(std::make_shared<echo_device>("e1"));
    config_descriptor c;
    ASSERT_EQ(handle->get_config_descriptor(0, c), success);
    EXPECT_EQ(c.bNumInterfaces, 1);
    // 9 bytes of configuration header, 9 of interface and three endpoints of 7 make 39, the total
    // that the cut read in a later test also expects.
    EXPECT_EQ(c.wTotalLength, 9 + 9 + 3 * 7);
    ASSERT_EQ(c.interface.size(), 1u);
    ASSERT_EQ(c.interface[0].altsetting.size(), 1u);
    const interface_descriptor& alt = c.interface[0].altsetting[0];
    EXPECT_EQ(alt.bInterfaceClass, 0xFF);
    ASSERT_EQ(alt.endpoint.size(), 3u);
    // The top bit of an endpoint address marks the direction: 0x81 and 0x83 go to the host, 0x02
    // goes to the device. In bmAttributes 2 means bulk and 3 means interrupt.
    EXPECT_EQ(alt.endpoint[0].bEndpointAddress, 0x81);
    EXPECT_EQ(alt.endpoint[0].bmAttributes, 2);
    EXPECT_EQ(alt.endpoint[0].wMaxPacketSize, 512);
    EXPECT_EQ(alt.endpoint[1].bEndpointAddress, 0x02);
    EXPECT_EQ(alt.endpoint[2].bEndpointAddress, 0x83);
    EXPECT_EQ(alt.endpoint[2].bmAttributes, 3);

    // The handle carries its own pipe list besides the descriptor just parsed, and both must name
    // the same endpoints in the same order.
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
    // Index 2 now has two texts. The reads below show that the one set without a language still
    // answers for 0x0409 and is not replaced by this one.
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
    // String index 0 holds the language table, not a text, so it is refused as a bad parameter,
    // while the unknown index 9 comes back as a stall.
    EXPECT_EQ(handle->get_string_ascii(0, ascii), error_invalid_param);
}

TEST_F(descriptors, descriptor_read_is_cut_to_the_requested_length) {
    serve(std::make_shared<echo_device>("e1"));
    uint8_t head[9] = {};
    size_t got = 0;
    // Nine bytes are just the header, which is how a host learns the full size before it asks for
    // the rest.
    ASSERT_EQ(handle->get_descriptor(descriptor_config, 0, 0, head, sizeof(head), got), success);
    EXPECT_EQ(got, 9u);
    EXPECT_EQ(head[1], descriptor_config);
    // The total is stored low byte first and still says 39 although only 9 bytes were delivered:
    // the cut must not rewrite the header.
    EXPECT_EQ(head[2] | (head[3] << 8), 39);
    ASSERT_EQ(handle->get_descriptor(descriptor_config, 1, 0, head, sizeof(head), got),
              error_pipe);  // only one configuration
}

TEST_F(descriptors, hidden_descriptors_and_pipes_are_missing) {
    auto d = std::make_shared<echo_device>("e1");
    // The hiding is done before serve() so that the handle opened there already meets the reduced
    // device.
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
    // The pipe list is available although the configuration descriptor is refused; of the three
    // pipes only 0x83 is gone.
    ASSERT_EQ(handle->info().pipes.size(), 2u);
    uint8_t buf[8];
    int n = -1;
    EXPECT_EQ(handle->interrupt_transfer(0x83, buf, 8, &n, 100), error_not_found);
    // n began at -1, so 0 shows that the count is written even when the transfer is refused.
    EXPECT_EQ(n, 0);
}

TEST_F(descriptors, raw_configuration_is_served_as_it_stands) {
    auto d = std::make_shared<echo_device>("e1");
    d->set_configurations(
        {one_interface_configuration(0xFF, {make_endpoint(0x81, transfer_type::bulk)})});
    // Announces one interface but carries two interface descriptors (an alternate setting).
    const bytes raw = {9, 2, 34,   0, 1, 1,    0, 0xC0, 50,  //
                       9, 4, 0,    0, 1, 0xFF, 0, 0,    0,   //
                       7, 5, 0x81, 2, 0, 2,    0,            //
                       9, 4, 0,    1, 0, 6,    1, 1,    0};
    // The raw bytes take the place of what would be built from the configuration set above. Their
    // total of 34 is 9 + 9 + 7 + 9.
    d->set_raw_configuration(0, raw);
    serve(d);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(handle->get_raw_config_descriptor(0, bytes), success);
    EXPECT_EQ(bytes, raw);
    config_descriptor parsed;
    ASSERT_EQ(parse_config_descriptor(bytes.data(), bytes.size(), parsed), success);
    // Both interface descriptors have number 0 and differ only in the alternate setting, 0 and 1,
    // so the parser must gather them under one interface.
    ASSERT_EQ(parsed.interface.size(), 1u);
    ASSERT_EQ(parsed.interface[0].altsetting.size(), 2u);
    EXPECT_EQ(parsed.interface[0].altsetting[1].bInterfaceClass, 6);
}

TEST(config_builder, built_bytes_read_back_as_the_record) {
    config_descriptor c =
        one_interface_configuration(0xFF, {make_endpoint(0x81, transfer_type::bulk),
                                           make_endpoint(0x83, transfer_type::interrupt, 64, 4)});
    interface_descriptor alt;
    alt.bAlternateSetting = 1;
    alt.bInterfaceClass = 6;
    // The added setting has no endpoints, so it adds just its own 9 bytes: 9 + 9 + 14 + 9 = 41 in
    // all.
    c.interface[0].altsetting.push_back(alt);
    const bytes b = build_config_descriptor(c);
    ASSERT_EQ(b.size(), 9u + 9 + 2 * 7 + 9);
    EXPECT_EQ(b[2] | (b[3] << 8), int(b.size()));
    EXPECT_EQ(b[4], 1);  // one interface, two alternate settings
    config_descriptor back;
    ASSERT_EQ(parse_config_descriptor(b.data(), b.size(), back), success);
    ASSERT_EQ(back.interface.size(), 1u);
    ASSERT_EQ(back.interface[0].altsetting.size(), 2u);
    const auto& eps = back.interface[0].altsetting[0].endpoint;
    ASSERT_EQ(eps.size(), 2u);
    EXPECT_EQ(back.interface[0].altsetting[0].bNumEndpoints, 2);
    EXPECT_EQ(eps[1].bEndpointAddress, 0x83);
    EXPECT_EQ(eps[1].type(), transfer_type::interrupt);
    EXPECT_EQ(eps[1].wMaxPacketSize, 64);
    EXPECT_EQ(eps[1].bInterval, 4);
    EXPECT_EQ(back.interface[0].altsetting[1].bInterfaceClass, 6);
}

// Damaged configuration bytes are refused, never read past, and never half parsed.
TEST(config_parser, damaged_bytes_are_refused) {
    // The header is at offset 0, the interface at 9 and the endpoint at 18, 25 bytes together. The
    // cases below change offset 0 (header length), 2 (low byte of the total) and 18 (endpoint
    // length).
    const std::vector<uint8_t> good = {9, 2,    25, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0,
                                       1, 0xFF, 0,  0, 0, 7, 5, 0x81, 2,  0, 2, 0};
    // Works on a copy, so the cases do not affect each other; at() throws if an offset lies
    // outside the bytes.
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        auto v = good;
        for (const auto& c : changes) v.at(c.first) = c.second;
        return v;
    };
    // Appends bytes and sets the total separately, so the extra can lie inside it (25 + 3 = 28) or
    // beyond it (one more byte, total still 25). Only the low byte is written, so totals must stay
    // below 256.
    auto plus = [&](std::vector<uint8_t> v, std::initializer_list<uint8_t> extra, int total) {
        v.insert(v.end(), extra);
        v[2] = static_cast<uint8_t>(total);
        return v;
    };
    struct damaged {
        const char* what;
        std::vector<uint8_t> data;
        int result;
        size_t endpoints;
    };
    // A length of 0 matters most: a parser that steps by bLength would never move on. A length of
    // 60 at offset 18 would end at 78, far past the total of 25, and the cut case has 22 bytes
    // where 25 are announced.
    std::vector<damaged> cases = {
        {"whole", good, success, 1},
        {"bytes past the total are not read", plus(good, {0xFF}, 25), success, 1},
        {"class-specific descriptor skipped", plus(good, {3, 0x24, 0}, 28), success, 1},
        {"too short for a header", {9, 2, 25, 0}, error_io, 0},
        {"wrong type", {9, 1, 9, 0, 0, 1, 0, 0, 0}, error_io, 0},
        {"header bLength below 9", with({{0, 8}}), error_io, 0},
        {"cut inside the endpoint", std::vector<uint8_t>(good.begin(), good.end() - 3), error_io,
         0},
        {"total length beyond the bytes", with({{2, 200}}), error_io, 0},
        {"total length below the header", with({{2, 5}}), error_io, 0},
        {"descriptor of length 0", with({{18, 0}}), error_io, 0},
        {"descriptor running past the total", with({{18, 60}}), error_io, 0},
        {"interface descriptor shorter than 9",
         {9, 2, 16, 0, 1, 1, 0, 0xC0, 50, 7, 4, 0, 0, 0, 0xFF, 0},
         error_io,
         0},
        {"endpoint descriptor shorter than 7",
         {9, 2, 24, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 1, 0xFF, 0, 0, 0, 6, 5, 0x81, 2, 0, 2},
         error_io,
         0},
        {"second configuration header", plus(good, {9, 2, 9, 0, 0, 1, 0, 0, 0}, 34), error_io, 0},
    };
    for (const auto& c : cases) {
        config_descriptor out;
        EXPECT_EQ(parse_config_descriptor(c.data.data(), c.data.size(), out), c.result) << c.what;
        // Counting endpoints in the output shows more than the result code: a refused
        // configuration must not leave behind an endpoint that was read before the damage was
        // found.
        size_t eps = 0;
        for (const auto& i : out.interface)
            for (const auto& a : i.altsetting) eps += a.endpoint.size();
        EXPECT_EQ(eps, c.endpoints) << c.what;
    }
}

TEST(descriptor_parser, device_and_string_lengths_are_checked) {
    device_descriptor dev;
    dev.idVendor = 0x1A2B;
    const bytes d = build_device_descriptor(dev);
    struct device_case {
        const char* what;
        bytes data;
        int result;
    };
    // Changes one byte in a copy of the valid 18-byte descriptor. A bLength of 17 is too small for
    // the fields, and 19 claims a byte that is not there.
    auto changed = [&](size_t at, uint8_t value) {
        bytes v = d;
        v[at] = value;
        return v;
    };
    const device_case devices[] = {
        {"whole", d, success},
        {"cut", bytes(d.begin(), d.end() - 1), error_io},
        {"bLength below 18", changed(0, 17), error_io},
        {"bLength beyond the bytes", changed(0, 19), error_io},
        {"wrong type", changed(1, descriptor_config), error_io},
    };
    for (const auto& c : devices) {
        device_descriptor out;
        // Zero marks an untouched record: it must survive a refused parse and become 0x1A2B after
        // a good one.
        out.idVendor = 0;
        EXPECT_EQ(parse_device_descriptor(c.data.data(), c.data.size(), out), c.result) << c.what;
        EXPECT_EQ(out.idVendor, c.result == success ? 0x1A2B : 0) << c.what;
    }

    struct string_case {
        const char* what;
        bytes data;
        int result;
        std::u16string text;
    };
    // bLength counts its own two header bytes, then two for each UTF-16 unit: 6 gives (6 - 2) / 2
    // = 2 characters. An odd length would split a unit, while 2 is a valid empty string.
    const string_case strings[] = {
        {"two characters", {6, 3, 'O', 0, 'K', 0}, success, u"OK"},
        {"bytes past bLength are not read", {4, 3, 'O', 0, 'K', 0}, success, u"O"},
        {"empty", {2, 3}, success, u""},
        {"built", build_string_descriptor(u"Scan"), success, u"Scan"},
        {"odd bLength", {5, 3, 'O', 0, 'K'}, error_io, u""},
        {"bLength beyond the bytes", {8, 3, 'O', 0, 'K', 0}, error_io, u""},
        {"bLength below 2", {0, 3, 'O', 0}, error_io, u""},
        {"wrong type", {4, 2, 'O', 0}, error_io, u""},
        {"one byte", {2}, error_io, u""},
    };
    for (const auto& c : strings) {
        std::u16string out;
        EXPECT_EQ(parse_string_descriptor(c.data.data(), c.data.size(), out), c.result) << c.what;
        EXPECT_EQ(out, c.text) << c.what;
    }
    // bLength is a single byte, so a long text has to be cut: 126 units give 254 bytes, and one
    // more would give 256, which no longer fits.
    EXPECT_EQ(build_string_descriptor(std::u16string(200, u'x')).size(), 2u + 2 * 126);
}

TEST(device_listing, lists_only_device_sockets_in_name_order) {
    qarn::usbsim::test::temp_dir dir;
    server srv(dir.path());
    ASSERT_EQ(srv.plug(std::make_shared<echo_device>("b")), success);
    ASSERT_EQ(srv.plug(std::make_shared<echo_device>("a")), success);
    // The file has the right ending, so it can only be left out by a check of the file type.
    FILE* f = std::fopen((dir.path() + "/c.usb").c_str(), "w");  // a plain file, no socket
    ASSERT_TRUE(f);
    std::fclose(f);
    auto list = list_devices(dir.path());
    // Plugged as b, then a, but listed as a, then b, so the order comes from the names.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], dir.path() + "/a.usb");
    EXPECT_EQ(device_name(list[1]), "b");
    EXPECT_TRUE(list_devices(dir.path() + "/missing").empty());
    EXPECT_EQ(srv.plug(std::make_shared<echo_device>("a")), error_busy);
    // The name becomes part of the socket's path, and "../x" would put the socket outside the
    // server's folder.
    EXPECT_EQ(srv.plug(std::make_shared<echo_device>("../x")), error_invalid_param);
    EXPECT_EQ(srv.plug(std::make_shared<echo_device>(".hidden")), error_invalid_param);
}

TEST(device_listing, open_of_a_missing_device_is_no_device) {
    qarn::usbsim::test::temp_dir dir;
    device_handle h(dir.path() + "/nothing.usb");
    EXPECT_EQ(h.open(), error_no_device);
    uint8_t b[4];
    // A handle whose open failed reports the same error for a transfer, and a null pointer for the
    // count is accepted.
    EXPECT_EQ(h.bulk_transfer(0x81, b, 4, nullptr, 10), error_no_device);
}

TEST(error_names, match_the_libusb_texts) {
    EXPECT_STREQ(error_name(0), "LIBUSB_SUCCESS");
    EXPECT_STREQ(error_name(error_timeout), "LIBUSB_ERROR_TIMEOUT");
    EXPECT_STREQ(error_name(error_other), "LIBUSB_ERROR_OTHER");
    // libusb leaves a gap between -12 and -99, so -13 has no name.
    EXPECT_STREQ(error_name(-13), "Unknown error");
    int code = 0;
    EXPECT_TRUE(parse_error("LIBUSB_ERROR_PIPE", code));
    EXPECT_EQ(code, error_pipe);
    // Three spellings are accepted: the full libusb name, the short lower-case name and the
    // negative number. A positive number such as 3 is no error code.
    EXPECT_TRUE(parse_error("no_device", code));
    EXPECT_EQ(code, error_no_device);
    EXPECT_TRUE(parse_error("-7", code));
    EXPECT_EQ(code, error_timeout);
    EXPECT_FALSE(parse_error("3", code));
    EXPECT_FALSE(parse_error("nonsense", code));
}

}  // namespace
