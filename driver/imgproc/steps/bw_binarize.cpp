/*
 * Turns a page into black and white in place, after reducing three channels to grey. The
 * constructor prepares two tables: one settles the border pixels of error diffusion, the other
 * translates the setting of the fixed-level kind. apply() then picks the method by kind, and the
 * window methods fall back to the plain threshold when their window is unusable. cv::threshold
 * whitens only levels above the threshold, while error diffusion and its table also whiten a level
 * equal to it.
 */
#include "imgproc/steps/bw_binarize.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace qarn {

CImageApplyBWBinaray::CImageApplyBWBinaray(int32_t kind, int32_t threshold, int32_t block_size,
                                           int32_t constant)
    : threshold_(threshold), kind_(kind), block_size_(block_size), constant_(constant) {
    // Below the threshold black; a threshold outside 0 .. 256 is taken at the nearer end.
    const int black = std::min(std::max(threshold, 0), 256);
    // A threshold of 128 makes entries 0 .. 127 black and 128 .. 255 white; 256 makes the whole
    // table black.
    threshold_table_.fill(255);
    std::fill(threshold_table_.begin(), threshold_table_.begin() + black, uint8_t(0));
    // Settings 0 .. 127 spread over levels 0 .. 180, settings 128 .. 255 over 180 .. 255.
    for (int i = 0; i < 128; ++i) level_map_[i] = uint8_t(int(float(i) * 1.4173229f));
    // Setting 64 gives 90 in the lower half; setting 200 has k = 72 and gives 43.1 + 180, cut to
    // 223.
    for (int k = 0; k < 128; ++k)
        level_map_[128 + k] = uint8_t(int(float(k + 1) * 0.5905512f + float(level_map_[127])));
    // The formula gives 255 here, a level no byte exceeds, so the page would be all black. With
    // 254, pure white stays white.
    level_map_[254] = 254;
}

// The block size counts only for the window kinds; the others, unknown numbers included, pass on
// the threshold alone. apply() does not consult this check.
bool CImageApplyBWBinaray::parameters_valid(int32_t kind, int32_t threshold, int32_t block_size) {
    if (threshold < 0 || threshold > 255) return false;
    if (kind == local_mean) return block_size >= 1;
    if (kind == adaptive_gaussian || kind == adaptive_mean)
        return block_size >= 3 && block_size % 2 == 1;
    return true;
}

void CImageApplyBWBinaray::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    if (image.channels() == 3) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
    switch (kind_) {
        case local_mean:
            apply_local_mean(image);
            break;
        case otsu:
            // Otsu's method works out its own level from the histogram, so the configured
            // threshold has no influence.
            cv::threshold(image, image, threshold_, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
            break;
        case adaptive_gaussian:
        case adaptive_mean:
            // The adaptive methods need an odd window of at least 3; without one the fixed
            // threshold decides rather than OpenCV refusing the call.
            if (block_size_ < 3 || block_size_ % 2 == 0) {
                cv::threshold(image, image, threshold_, 255, cv::THRESH_BINARY);
                break;
            }
            cv::adaptiveThreshold(image, image, 255,
                                  kind_ == adaptive_gaussian ? cv::ADAPTIVE_THRESH_GAUSSIAN_C
                                                             : cv::ADAPTIVE_THRESH_MEAN_C,
                                  cv::THRESH_BINARY, block_size_, constant_);
            break;
        case error_diffusion:
            apply_error_diffusion(image);
            break;
        case fixed_level: {
            // Only the low eight bits count: 256 acts as 0 and -1 as 255.
            const uint8_t t = uint8_t(int64_t(threshold_) & 0xFF);
            // Level 0 would still leave pixels of value 0 black, so setting 0 fills a new white
            // page instead.
            if (t == 0)
                image = cv::Mat(image.size(), image.type(), cv::Scalar::all(255));
            else
                cv::threshold(image, image, level_map_[t], 255, cv::THRESH_BINARY);
            break;
        }
        default:
            break;
    }
}

void CImageApplyBWBinaray::apply_local_mean(cv::Mat& image) const {
    const int h = block_size_ / 2;
    // A window needs at least one pixel; without one, and where no whole window fits, the
    // fixed threshold decides.
    if (block_size_ < 1 || image.rows <= 2 * h || image.cols <= 2 * h) {
        cv::threshold(image, image, threshold_, 255, cv::THRESH_BINARY);
        return;
    }
    cv::Mat sum;
    // The sums are complete before any pixel is overwritten, so windows see the original levels.
    // The matrix has one more row and column than the image, with zeros first, hence the + 1 on
    // the far edges.
    cv::integral(image, sum, CV_32S);
    const int area = block_size_ * block_size_;
    const int t = int(threshold_);
    const int c = int(constant_);
    for (int r = h; r <= image.rows - h - 1; ++r) {
        uint8_t* row = image.ptr<uint8_t>(r);
        const int32_t* top = sum.ptr<int32_t>(r - h);
        const int32_t* bottom = sum.ptr<int32_t>(r + h + 1);
        for (int col = h; col <= image.cols - h - 1; ++col) {
            const int p = row[col];
            if (p < t) {
                row[col] = 0;
            } else if (p > 245) {
                row[col] = 255;
            } else {
                // For block size 3 and constant 10, a window sum of 1350 gives a mean of 150, so
                // 139 turns black and 140 white.
                const int window =
                    bottom[col + h + 1] - bottom[col - h] - top[col + h + 1] + top[col - h];
                row[col] = p < window / area - c ? 0 : 255;
            }
        }
    }
    if (h == 0) return;
    // The borders have no whole window around them. The strips overlap at the corners, which is
    // harmless because a second pass keeps 0 and 255 as they are.
    const cv::Rect strips[] = {{0, 0, h, image.rows},
                               {image.cols - h, 0, h, image.rows},
                               {0, 0, image.cols, h},
                               {0, image.rows - h, image.cols, h}};
    for (const cv::Rect& s : strips) {
        cv::Mat part = image(s);
        cv::threshold(part, part, threshold_, 255, cv::THRESH_BINARY);
    }
}

void CImageApplyBWBinaray::apply_error_diffusion(cv::Mat& image) const {
    if (image.rows < 3 || image.cols < 3) {
        cv::threshold(image, image, threshold_, 255, cv::THRESH_BINARY);
        return;
    }
    cv::Mat work;
    // Signed 16-bit values hold the carried error, which can push a pixel below 0 or above 255.
    image.convertTo(work, CV_16S);
    for (int r = 0; r <= work.rows - 2; ++r) {
        int16_t* row = work.ptr<int16_t>(r);
        int16_t* below = work.ptr<int16_t>(r + 1);
        for (int c = 1; c <= work.cols - 2; ++c) {
            const int v = row[c];
            const int out = v >= threshold_ ? 255 : 0;
            // Four neighbours each receive a sixteenth, so about a quarter of the error travels
            // on. With threshold 128, level 100 becomes 0 and passes on 6; level 200 becomes 255
            // and passes on -3.
            const int d = (v - out) / 16;
            row[c] = int16_t(out);
            row[c + 1] = cv::saturate_cast<int16_t>(row[c + 1] + d);
            below[c - 1] = cv::saturate_cast<int16_t>(below[c - 1] + d);
            below[c] = cv::saturate_cast<int16_t>(below[c] + d);
            below[c + 1] = cv::saturate_cast<int16_t>(below[c + 1] + d);
        }
    }
    // Saturates to 0 .. 255, which keeps the table index valid. The last row and the outer columns
    // were never quantised above, only given error, so the table settles them.
    work.convertTo(image, CV_8U);
    const uint8_t* table = threshold_table_.data();
    for (int r = 0; r < image.rows; ++r) {
        uint8_t* row = image.ptr<uint8_t>(r);
        if (r == image.rows - 1) {
            for (int c = 0; c < image.cols; ++c) row[c] = table[row[c]];
        } else {
            row[0] = table[row[0]];
            row[image.cols - 1] = table[row[image.cols - 1]];
        }
    }
}

}  // namespace qarn
