// Encoded image packets decoded into rows on the image thread's way: a JPEG that lost part of
// its data still gives its rows, quietly; a PNG cut short fails the packet, quietly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "api/status/status_codes.h"
#include "api/util/tiny_buffer.h"
#include "test_support/fake_family.h"
#include "test_support/log_capture.h"
#include "test_support/stderr_capture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

class packet_decoding : public fake_family {
public:
    // Threads have to stop while the object is still whole; after this body, virtual calls would
    // reach the base class only.
    ~packet_decoding() override { shutdown_threads(); }
    using lumo_scanner::decode_packet;
};

constexpr uint32_t encoded_type = 1;

// Builds a packet as if it came from the device. The format word holds the type from bit 5 and the
// channel count from bit 20, so type 1 with 3 channels is 0x300020.
std::unique_ptr<tiny_buffer> encoded_packet(const std::vector<uint8_t>& bytes, uint32_t channels) {
    auto packet = std::make_unique<tiny_buffer>(bytes.size(), nullptr, "t", "dat", 0);
    uint64_t length = bytes.size();
    std::memcpy(packet->data(0, &length), bytes.data(), bytes.size());
    packet_header h{};
    h.format = encoded_type << 5 | channels << 20;
    packet->set_image_header(&h);
    return packet;
}

}  // namespace

TEST(PacketDecoding, AJpegCutInItsDataGivesItsRowsWithALogLineAndNothingOnStandardError) {
    cv::Mat page(120, 160, CV_8UC3);
    // Noise compresses badly, so half of the file still ends well inside the image data; the fixed
    // seed repeats the same page each run.
    cv::RNG rng{3};
    rng.fill(page, cv::RNG::UNIFORM, 0, 256);
    std::vector<uint8_t> good;
    cv::imencode(".jpg", page, good);
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    // The JPEG end marker closes the file properly, leaving only the data short.
    cut.insert(cut.end(), {0xFF, 0xD9});
    // The JPEG is in colour both times; the header's count decides the row size, 57600 bytes in
    // all for 3 channels and 19200 for 1.
    for (const uint32_t channels : {3u, 1u}) {
        SCOPED_TRACE(channels);
        packet_decoding s;
        log_capture log;
        auto packet = encoded_packet(cut, channels);
        stderr_capture err;
        EXPECT_EQ(s.decode_packet(*packet, nullptr), 0u);
        EXPECT_EQ(err.text(), "");
        // The rows go to the packet's dump file, the whole image's worth.
        ASSERT_NE(packet->file(), nullptr);
        // fstat sees only what has left the stream's buffer.
        std::fflush(packet->file());
        struct stat st {};
        ASSERT_EQ(::fstat(::fileno(packet->file()), &st), 0);
        EXPECT_EQ(uint64_t(st.st_size), uint64_t(160) * 120 * channels);
        EXPECT_TRUE(log.contains(log_level::warning,
                                 "JPEG decoder: Corrupt JPEG data: premature end of data segment"));
    }
}

TEST(PacketDecoding, APngCutShortFailsThePacketWithALogLineAndNothingOnStandardError) {
    std::vector<uint8_t> png;
    cv::imencode(".png", cv::Mat(40, 50, CV_8UC1, cv::Scalar(90)), png);
    png.resize(png.size() / 2);
    packet_decoding s;
    log_capture log;
    auto packet = encoded_packet(png, 1);
    stderr_capture err;
    EXPECT_EQ(s.decode_packet(*packet, nullptr), uint32_t(SCANNER_ERR_DATA_DAMAGED));
    EXPECT_EQ(err.text(), "");
    // Only the prefix is matched, which keeps the test independent of the library's wording.
    EXPECT_TRUE(log.contains(log_level::warning, "PNG decoder: "));
}
