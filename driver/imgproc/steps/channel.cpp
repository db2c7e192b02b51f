/*
 * Reduces an 8-bit colour page to one channel in which a chosen colour fades, darkens or is simply
 * read out. apply() splits the page, picks the method by kind and replaces the caller's matrix
 * with the result, so the page has one channel afterwards.
 */
#include "imgproc/steps/channel.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace qarn {

namespace {

// Channel index (B, G, R order) of the colour a kind names: red, green, blue.
int colour_index(int32_t kind_offset) { return 2 - kind_offset; }

// Adds the weighted excess of X over the other two channels to X itself, so the chosen colour
// moves towards white. With weight 0.333333, red 150 over green and blue 100 has an excess of 100
// and gives 183. Neutral greys have no excess and keep their level.
cv::Mat drop_colour(const std::vector<cv::Mat>& planes, int x, double weight) {
    const cv::Mat& X = planes[size_t(x)];
    const cv::Mat& Y = planes[size_t((x + 1) % 3)];
    const cv::Mat& Z = planes[size_t((x + 2) % 3)];
    cv::Mat q;
    cv::addWeighted(X, 2.0, Y, -1.0, 0.0, q);
    cv::subtract(q, Z, q);
    cv::Mat out;
    cv::addWeighted(X, 1.0, q, weight, 0.0, out);
    return out;
}

cv::Mat drop_all_colour(const cv::Mat& image) {
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV_FULL);
    // Saturation above 80 of 255 turns a pixel white: red 200 over 100 and 100 has about 127 and
    // vanishes, while 120 over 100 and 100 has about 42 and stays grey.
    for (int r = 0; r < hsv.rows; ++r) {
        cv::Vec3b* row = hsv.ptr<cv::Vec3b>(r);
        for (int c = 0; c < hsv.cols; ++c)
            if (row[c][1] > 80) row[c] = cv::Vec3b(row[c][0], 0, 255);
    }
    cv::Mat bgr, grey;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR_FULL);
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

cv::Mat enhance_colour(const cv::Mat& image, const std::vector<cv::Mat>& planes, int x) {
    // The two other channels, in the order the kinds name them.
    static const int others[3][2] = {{1, 2}, {0, 2}, {1, 0}};  // for B (blue), G, R
    const cv::Mat& X = planes[size_t(x)];
    cv::Mat dp, dq, d;
    cv::subtract(X, planes[size_t(others[x][0])], dp);
    cv::subtract(X, planes[size_t(others[x][1])], dq);
    // Subtraction stops at 0, so d is positive only where X exceeds both other channels. Red 150
    // over 100 and 100 has grey 115 and d = 50, which leaves 65.
    d = cv::min(dp, dq);
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::subtract(grey, d, grey);
    return grey;
}

}  // namespace

// The weight matters to the three single-colour drop kinds alone; the other methods do not read
// it.
CImageApplyChannel::CImageApplyChannel(int32_t kind)
    : kind_(kind),
      weight_(kind == 0                  ? 0.333333
              : (kind == 1 || kind == 2) ? 1.0
                                         : 0.0) {}

void CImageApplyChannel::apply(cv::Mat& image, int) {
    if (image.empty() || image.channels() != 3 || image.depth() != CV_8U) return;
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    cv::Mat out;
    switch (kind_) {
        case drop_red:
        case drop_green:
        case drop_blue:
            out = drop_colour(planes, colour_index(kind_), weight_);
            break;
        case drop_all:
            out = drop_all_colour(image);
            break;
        case enhance_red:
        case enhance_green:
        case enhance_blue:
            out = enhance_colour(image, planes, colour_index(kind_ - enhance_red));
            break;
        case red_channel:
        case green_channel:
        case blue_channel:
            cv::extractChannel(image, out, colour_index(kind_ - red_channel));
            break;
        default:
            // A kind with no processing of its own still gives one channel: the plain grey.
            cv::cvtColor(image, out, cv::COLOR_BGR2GRAY);
            break;
    }
    image = out;
}

}  // namespace qarn
