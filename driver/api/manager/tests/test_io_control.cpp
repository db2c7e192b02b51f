// The scanner's io-control codes, one table: every code that hands a value out answers a good
// buffer, a short one (258 with the size needed) and a missing one (256); every code that takes
// a value refuses a missing buffer; and the codes with rules of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "scanner/io_control.h"
#include "support/manager_test_support.h"

using namespace qarn;

namespace {

using namespace qarn::test;

class IoControl : public ::testing::Test {
protected:
    void SetUp() override {
        test_root();
        scanner_ = std::make_unique<fake_family>(over_device, "io test", 0x7400, nullptr);
        scanner_->set_online(true);
    }
    uint32_t call(unsigned code, void* data, unsigned* length) {
        return scanner_->device_io_control(code, data, length);
    }
    std::unique_ptr<fake_family> scanner_;
};

struct output_case {
    unsigned code;
    unsigned size;    // bytes the answer needs
    uint32_t result;  // for a good buffer
};

// The size of a text answer: the text and its terminator.
unsigned text_size(const std::string& text) { return unsigned(text.size() + 1); }

TEST_F(IoControl, OutputsCheckTheCallersLengthAndBuffer) {
    scanner_->set_distortion(1.5, 2.5, 0.25);
    const std::string unsupported = scanner_->get_ip_address();
    const output_case cases[] = {
        {0x0C0DE115, 4, 0},
        {0x0C0DE117, 4, 0},
        {0x0C0DE11D, 4, 0},
        {0x0C0DE11F, 8, 0},
        {0x0C0DE120, 1312, 0},
        {0x0C0DE12C, 4, 0},
        {0x0C0DE12E, 4, 0},
        {0x0C0DE132, 4, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {0x0C0DE139, 60, 0},
        {0x0C0DE14D, 1, 0},
        {0x0C0DE153, 4, 0},
        {0x0C0DE155, text_size("SN-0001"), 0},
        {0x0C0DE156, text_size("FW-1.2"), 0},
        {0x0C0DE157, text_size(unsupported), 0},
        {0x0C0DE15A, 4, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {0x0C0DE15B, 4, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {0x0C0DE15F, 4, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {0x0C0DE160, text_size(unsupported), 0},
        {0x0C0DE164, 4, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {0x0C0DE166, 1, 0},
        {0x0C0DE167, 1, 0},
        {0x0C0DE169, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        std::vector<uint8_t> buffer(c.size + 16, 0xAA);
        unsigned length = c.size;
        EXPECT_EQ(call(c.code, buffer.data(), &length), c.result);
        EXPECT_EQ(buffer[c.size], 0xAA);  // nothing beyond the answer

        std::vector<uint8_t> small(c.size, 0xAA);
        length = c.size - 1;
        EXPECT_EQ(call(c.code, small.data(), &length), uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
        EXPECT_EQ(length, c.size);
        EXPECT_EQ(small[c.size - 1], 0xAA);

        length = c.size;
        const uint32_t null_result = call(c.code, nullptr, &length);
        if (c.code == 0x0C0DE115) {
            EXPECT_EQ(null_result, uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
            EXPECT_EQ(length, 24u);
        } else {
            EXPECT_EQ(null_result, uint32_t(SCANNER_ERR_INVALID_PARAMETER));
        }
        EXPECT_EQ(call(c.code, buffer.data(), nullptr), uint32_t(SCANNER_ERR_INVALID_PARAMETER));
    }
}

TEST_F(IoControl, OutputValues) {
    int32_t v = -1;
    unsigned length = 4;
    ASSERT_EQ(call(0x0C0DE115, &v, &length), 0u);
    EXPECT_EQ(v, 2);  // BMP before any format was set
    ASSERT_EQ(call(0x0C0DE12E, &v, &length), 0u);
    EXPECT_EQ(v, 123);
    ASSERT_EQ(call(0x0C0DE153, &v, &length), 0u);
    EXPECT_EQ(v, 42);
    char text[16];
    length = sizeof text;
    ASSERT_EQ(call(0x0C0DE155, text, &length), 0u);
    EXPECT_STREQ(text, "SN-0001");
    EXPECT_EQ(length, 7u);  // texts answer their length, as the exported parameters do
    scanner_->set_distortion(1.5, 2.5, 0.25);
    uint8_t record[60];
    std::memset(record, 0xAA, sizeof record);
    length = sizeof record;
    ASSERT_EQ(call(0x0C0DE139, record, &length), 0u);
    double values[3];
    std::memcpy(values, record, sizeof values);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], 2.5);
    EXPECT_EQ(values[2], 0.25);
    EXPECT_EQ(record[59], 0);
}

TEST_F(IoControl, InputsRefuseAMissingBuffer) {
    const unsigned codes[] = {
        0x0C0DE116, 0x0C0DE11E, 0x0C0DE121, 0x0C0DE123, 0x0C0DE125, 0x0C0DE12B, 0x0C0DE12F,
        0x0C0DE130, 0x0C0DE131, 0x0C0DE133, 0x0C0DE134, 0x0C0DE135, 0x0C0DE136, 0x0C0DE138,
        0x0C0DE13A, 0x0C0DE13B, 0x0C0DE13C, 0x0C0DE13E, 0x0C0DE13F, 0x0C0DE140, 0x0C0DE141,
        0x0C0DE142, 0x0C0DE143, 0x0C0DE144, 0x0C0DE145, 0x0C0DE146, 0x0C0DE147, 0x0C0DE148,
        0x0C0DE149, 0x0C0DE14B, 0x0C0DE14C, 0x0C0DE14E, 0x0C0DE14F, 0x0C0DE150, 0x0C0DE151,
        0x0C0DE152, 0x0C0DE154, 0x0C0DE15E, 0x0C0DE161, 0x0C0DE162, 0x0C0DE163, 0x0C0DE165,
        0x0C0DE168, 0x0C0DE16A};
    for (unsigned code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        unsigned length = 4;
        EXPECT_EQ(call(code, nullptr, &length), uint32_t(SCANNER_ERR_INVALID_PARAMETER));
    }
}

TEST_F(IoControl, SettingsTakenFromTheCaller) {
    unsigned length = 1;
    uint8_t on = 1;
    ASSERT_EQ(call(0x0C0DE148, &on, &length), 0u);
    EXPECT_TRUE(scanner_->settings_word() & (uint64_t(1) << 23));
    ASSERT_EQ(call(0x0C0DE149, &on, &length), 0u);
    EXPECT_TRUE(scanner_->settings_word() & (uint64_t(1) << 22));
    ASSERT_EQ(call(0x0C0DE147, &on, &length), 0u);
    EXPECT_TRUE(scanner_->settings_word() & (uint64_t(1) << 49));

    int32_t holes = 1;
    length = 4;
    ASSERT_EQ(call(0x0C0DE16A, &holes, &length), 0u);
    int32_t state = 0;
    ASSERT_EQ(call(0x0C0DE169, &state, &length), 0u);
    EXPECT_EQ(state, 1);
    holes = 2;
    ASSERT_EQ(call(0x0C0DE16A, &holes, &length), 0u);
    ASSERT_EQ(call(0x0C0DE169, &state, &length), 0u);
    EXPECT_EQ(state, 0);

    // Sleep levels: 0 is "never" (-1 for this model), 8 is unknown (-1), 3 is 1200 s.
    int32_t level = 3;
    ASSERT_EQ(call(0x0C0DE11E, &level, &length), 0u);
    EXPECT_EQ(scanner_->last_sleep_time, 1200);
    level = 0;
    ASSERT_EQ(call(0x0C0DE11E, &level, &length), 0u);
    EXPECT_EQ(scanner_->last_sleep_time, -1);
    level = 8;
    ASSERT_EQ(call(0x0C0DE11E, &level, &length), 0u);
    EXPECT_EQ(scanner_->last_sleep_time, -1);

    std::vector<uint8_t> gamma(1312);
    for (size_t i = 0; i < gamma.size(); ++i) gamma[i] = uint8_t(i * 7);
    length = 1000;
    EXPECT_EQ(call(0x0C0DE121, gamma.data(), &length), uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(length, 1312u);
    ASSERT_EQ(call(0x0C0DE121, gamma.data(), &length), 0u);
    std::vector<uint8_t> back(1312);
    ASSERT_EQ(call(0x0C0DE120, back.data(), &length), 0u);
    EXPECT_EQ(back, gamma);

    char folder[] = "/some/folder";
    length = sizeof folder;
    ASSERT_EQ(call(0x0C0DE14C, folder, &length), 0u);
    EXPECT_EQ(scanner_->correction_folder(), "/some/folder");

    uint8_t wait = 1;
    length = 1;
    ASSERT_EQ(call(0x0C0DE168, &wait, &length), 0u);
    EXPECT_EQ(scanner_->wait_scan(), 1);
    length = 0;
    uint8_t got = 0;
    EXPECT_EQ(call(0x0C0DE167, &got, &length), uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(length, 1u);
    ASSERT_EQ(call(0x0C0DE167, &got, &length), 0u);
    EXPECT_EQ(got, 1);
}

TEST_F(IoControl, CodesWithRulesOfTheirOwn) {
    // The device log: only with a length of 0, the path comes back in the data.
    scanner_->device_log_path = "/tmp/device.log";
    char path[260] = "x";
    unsigned length = 0;
    ASSERT_EQ(call(0x0C0DE127, path, &length), 0u);
    EXPECT_STREQ(path, "/tmp/device.log");
    length = 5;
    EXPECT_EQ(call(0x0C0DE127, path, &length), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    length = 0;
    EXPECT_EQ(call(0x0C0DE127, nullptr, &length), uint32_t(SCANNER_ERR_INVALID_PARAMETER));
    EXPECT_EQ(call(0x0C0DE127, path, nullptr), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));

    // Images waiting: none, and both threads idle.
    length = 9;
    EXPECT_EQ(call(0x0C0DE124, nullptr, &length), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(length, 0u);

    // The serial number while offline; a firmware version that is empty.
    scanner_->set_online(false);
    char text[32];
    length = sizeof text;
    EXPECT_EQ(call(0x0C0DE155, text, &length), uint32_t(SCANNER_ERR_DEVICE_NOT_FOUND));
    scanner_->firmware = "";
    EXPECT_EQ(call(0x0C0DE156, text, &length), uint32_t(SCANNER_ERR_NO_DATA));

    // A paper text that is not in the table: 297 x 420 (height in the upper half).
    char paper[] = "no such paper";
    length = 0;
    ASSERT_EQ(call(0x0C0DE123, paper, &length), 0u);
    EXPECT_EQ(length, (420u << 16) | 297u);
    char a4[] = "A4";
    ASSERT_EQ(call(0x0C0DE123, a4, &length), 0u);
    EXPECT_EQ(length, (297u << 16) | 210u);

    // Option count without a schema; an index past it.
    length = 0;
    EXPECT_EQ(call(0x0C0DE114, nullptr, &length), 0u);
    EXPECT_EQ(length, 0u);
    length = 1;
    EXPECT_EQ(call(0x0C0DE114, text, &length), uint32_t(SCANNER_ERR_OUT_OF_RANGE));

    // No conversion service, the device model text, an unknown code.
    char request[16] = {};
    length = sizeof request;
    EXPECT_EQ(call(0x0C0DE125, request, &length), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    length = sizeof text;
    EXPECT_EQ(call(0x0C0DE159, text, &length), uint32_t(SCANNER_ERR_NO_DATA));  // no name yet
    scanner_->set_device_name("T7400");
    length = 2;
    EXPECT_EQ(call(0x0C0DE159, text, &length), uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(length, std::strlen("T7400"));
    length = sizeof text;
    std::memset(text, 0, sizeof text);
    EXPECT_EQ(call(0x0C0DE159, text, &length), 0u);
    EXPECT_STREQ(text, "T7400");
    EXPECT_EQ(call(0x0C0DE1FF, text, &length), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
}

uint32_t fake_conversion(void* request, unsigned*, int32_t threshold) {
    *static_cast<int32_t*>(request) = threshold;
    return 0;
}

TEST_F(IoControl, TheConversionGetsTheThresholdSetting) {
    set_image_conversion(&fake_conversion);
    int32_t request = -1;
    unsigned length = sizeof request;
    EXPECT_EQ(call(0x0C0DE125, &request, &length), 0u);
    EXPECT_EQ(request, 128);
    set_image_conversion(nullptr);
}

}  // namespace
