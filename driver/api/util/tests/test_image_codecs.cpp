// OpenCV's codecs through the driver's seam: the plug-in is loaded at the first call, and each
// call gives what OpenCV's own gives, its exceptions included.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "api/util/image_codecs.h"
#include "test_support/temp_folder.h"

namespace {

// Linux lists each file mapped into the process in /proc/self/maps, so a loaded shared library
// shows up there by its path.
bool plugin_mapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libQarnDriverCodecs.so") != std::string::npos) return true;
    return false;
}

// Seven pixels make rows of 7 or 21 bytes, neither a multiple of 4, so the padding of BMP rows is
// exercised too. The upper bound of randu is exclusive, which gives values from 0 to 255.
cv::Mat sample(int type) {
    cv::Mat image(5, 7, type);
    cv::randu(image, 0, 256);
    return image;
}

TEST(ImageCodecs, LoadAtTheFirstCallAndRoundTripEachWay) {
    // Holds only as long as nothing in this process has used the codecs before, so this test has
    // to come first.
    EXPECT_FALSE(plugin_mapped());
    qarn::test::temp_folder folder;
    for (const int type : {CV_8UC1, CV_8UC3}) {
        SCOPED_TRACE(type);
        const cv::Mat image = sample(type);
        // The flag must match the type, or the decoder would convert the channels and the type
        // check would fail.
        const int flags = type == CV_8UC3 ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE;
        std::vector<uint8_t> encoded;
        ASSERT_TRUE(qarn::encode_image(".bmp", image, encoded));
        EXPECT_TRUE(plugin_mapped());
        cv::Mat decoded = qarn::decode_image(encoded, flags);
        ASSERT_EQ(decoded.type(), type);
        // BMP loses nothing, so the largest difference of any value must be exactly 0.
        EXPECT_EQ(cv::norm(decoded, image, cv::NORM_INF), 0);

        const std::string path = folder.path() + "/written.bmp";
        ASSERT_TRUE(qarn::write_image(path, image));
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        decoded = qarn::decode_image(file, flags);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(cv::norm(decoded, image, cv::NORM_INF), 0);
    }
    // Bytes in no known format give an empty image and no exception.
    EXPECT_TRUE(qarn::decode_image({1, 2, 3, 4}, cv::IMREAD_COLOR).empty());
}

// An unknown extension makes OpenCV throw, and the exception must arrive as cv::Exception although
// it starts behind the plug-in.
TEST(ImageCodecs, OpenCVsExceptionsReachTheCaller) {
    qarn::test::temp_folder folder;
    const cv::Mat image = sample(CV_8UC1);
    std::vector<uint8_t> encoded;
    EXPECT_THROW(qarn::write_image(folder.path() + "/image.no-such-format", image), cv::Exception);
    EXPECT_THROW(qarn::encode_image(".no-such-format", image, encoded), cv::Exception);
}

}  // namespace
