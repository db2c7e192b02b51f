/*
 * Pulls finished images out of a scanner and measures how far two images differ. Both
 * read_all_images() overloads take the same steps for each image: fetch the record, ask for the
 * size with a null buffer, fetch the bytes, then read once more. The record and bytes kept
 * together are what mat() later needs to rebuild the picture.
 */
#include "test_support/scanned_images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qarn::test {

cv::Mat finished_image::mat() const {
    const int type = record.format == 1 ? CV_8UC3 : CV_8UC1;
    // The view borrows `bytes` and steps by the record's line length, so padded rows come out
    // right; the clone then owns its pixels.
    cv::Mat view(int(record.lines), int(record.pixels_per_line), type,
                 const_cast<uint8_t*>(bytes.data()), record.bytes_per_line);
    return view.clone();
}

bool wait_listed(const std::string& name) {
    // 500 rounds with 10 ms pauses: about five seconds, plus the time of the calls.
    for (int i = 0; i < 500; ++i) {
        unsigned count = 0;
        lumo_scanner_enum(nullptr, &count, false);
        // The extra record leaves room for a scanner that appears between the two calls, and keeps
        // the array from being empty.
        std::vector<scanner_enum_record> records(count + 1);
        unsigned room = unsigned(records.size());
        if (lumo_scanner_enum(records.data(), &room, false) == 0)
            for (unsigned k = 0; k < room; ++k)
                if (name == records[k].name) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<finished_image> read_all_images(scanner_handle h, int& end) {
    std::vector<finished_image> images;
    for (;;) {
        scanner_image_record record{};
        lumo_scanner_get_img_info(h, &record, sizeof record);
        unsigned size = 0;
        const int r = lumo_scanner_read_img_data(h, nullptr, &size);
        // For a null buffer this status means that an image is waiting. Any other answer, errors
        // included, ends the loop and goes to `end`.
        if (r != SCANNER_ERR_INSUFFICIENT_MEMORY) {
            end = r;
            return images;
        }
        std::vector<uint8_t> bytes(size);
        unsigned got = size;
        EXPECT_EQ(lumo_scanner_read_img_data(h, bytes.data(), &got), 0);
        EXPECT_EQ(got, record.bytes);
        uint8_t spare[8];
        unsigned extra = sizeof spare;
        lumo_scanner_read_img_data(h, spare, &extra);
        finished_image image;
        image.record = record;
        image.bytes = std::move(bytes);
        images.push_back(std::move(image));
    }
}

std::vector<finished_image> read_all_images(lumo_scanner& s, uint32_t& end) {
    std::vector<finished_image> images;
    for (;;) {
        finished_image image;
        s.get_image_info(&image.record, sizeof image.record);
        unsigned size = 0;
        const uint32_t r = s.read_image_data(nullptr, &size);
        if (r != SCANNER_ERR_INSUFFICIENT_MEMORY) {
            end = r;
            return images;
        }
        image.bytes.assign(size, 0);
        unsigned got = size;
        // A failed or short read ends the loop with a marker status; this image is dropped and the
        // earlier ones are returned.
        if (s.read_image_data(image.bytes.data(), &got) != 0 || got != size) {
            end = 0xFFFFFFFFu;
            return images;
        }
        uint8_t spare[16];
        unsigned extra = sizeof spare;
        s.read_image_data(spare, &extra);
        images.push_back(std::move(image));
    }
}

double mean_difference(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return -1;
    // The L1 norm sums over all channels, hence the division by samples: a sum of 600 over 10 x 10
    // BGR pixels gives 2.
    return cv::norm(a, b, cv::NORM_L1) / double(a.total() * size_t(a.channels()));
}

double registered_difference(const cv::Mat& got, const cv::Mat& expected) {
    if (got.size() != expected.size() || got.type() != expected.type() || got.cols < 8 ||
        got.rows < 8)
        return -1;
    // The margin of two keeps each shifted area within the image: at a width of 100, columns 2 to
    // 97 move to 1 to 96 or 3 to 98.
    const cv::Rect inside(2, 2, got.cols - 4, got.rows - 4);
    double best = -1;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const double d = mean_difference(got(inside + cv::Point(dx, dy)), expected(inside));
            if (best < 0 || d < best) best = d;
        }
    }
    return best;
}

}  // namespace qarn::test
