#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imgproc/steps/geometry/page_warp.h"

using namespace qarn;

namespace {

cv::Mat noise(cv::Size size, int type, uint64_t seed) {
    cv::Mat m(size, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// Turned by `degrees` about `centre`, moved by `shift` and scaled by `scale`.
cv::Mat map_of(double degrees, cv::Point2f centre, cv::Point2f shift, double scale = 1.0) {
    cv::Mat m = cv::getRotationMatrix2D(centre, degrees, scale);
    m.at<double>(0, 2) += shift.x;
    m.at<double>(1, 2) += shift.y;
    return m;
}

cv::Mat reference(const cv::Mat& source, const cv::Mat& m, cv::Size size,
                  const cv::Scalar& border) {
    cv::Mat out;
    cv::warpAffine(source, out, m, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, border);
    return out;
}

}  // namespace

// Every pixel as cv::warpAffine gives it: the page inside, the neighbours that fall off the
// source's edges and the border beyond them, for turns either way, shifts, scales and sizes
// that leave a few pixels at a row's end for the one-at-a-time path.
TEST(PageWarp, GivesThePixelsOfTheLinearWarpWithAConstantBorder) {
    struct row {
        const char* name;
        cv::Size source;
        double degrees;
        cv::Point2f shift;
        double scale;
        cv::Size out;
    };
    const row rows[] = {
        {"deskew", {613, 811}, 3.0, {-20, -30}, 1.0, {571, 765}},
        {"other way", {613, 811}, -2.7, {-15, 10}, 1.0, {590, 790}},
        {"far past the edges", {300, 200}, 17.0, {40, -25}, 1.0, {403, 307}},
        {"half size", {640, 480}, 1.3, {0, 0}, 0.5, {321, 241}},
        {"upright", {257, 131}, 0.0, {0.3f, -0.6f}, 1.0, {257, 131}},
        {"quarter turn", {200, 300}, 90.0, {50, -50}, 1.0, {300, 200}},
        {"two pixels", {2, 2}, 10.0, {0, 0}, 1.0, {7, 5}},
    };
    const cv::Scalar border(12, 250, 99);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const cv::Mat source = noise(r.source, CV_8UC3, uint64_t(r.source.area()));
        if (!warp_page_has_fast_path(source)) GTEST_SKIP() << "no vector kernel on this processor";
        const cv::Mat m =
            map_of(r.degrees, cv::Point2f(r.source.width / 2.0f, r.source.height / 2.0f), r.shift,
                   r.scale);
        cv::Mat out;
        warp_page(source, out, m, r.out, border);
        ASSERT_EQ(out.size(), r.out);
        ASSERT_EQ(out.type(), CV_8UC3);
        EXPECT_EQ(cv::norm(out, reference(source, m, r.out, border), cv::NORM_INF), 0);
    }
}

// A source that is a view into a larger image (rows further apart than its width) and a
// destination that is the source itself.
TEST(PageWarp, ReadsViewsAndMayWriteOverItsSource) {
    const cv::Mat whole = noise({700, 500}, CV_8UC3, 7);
    const cv::Mat view = whole(cv::Rect(31, 17, 600, 450));
    if (!warp_page_has_fast_path(view)) GTEST_SKIP() << "no vector kernel on this processor";
    const cv::Mat m = map_of(-3.0, cv::Point2f(300, 225), cv::Point2f(5, -8));
    const cv::Mat expected = reference(view, m, view.size(), cv::Scalar::all(255));
    cv::Mat out;
    warp_page(view, out, m, view.size(), cv::Scalar::all(255));
    EXPECT_EQ(cv::norm(out, expected, cv::NORM_INF), 0);

    cv::Mat same = view.clone();
    warp_page(same, same, m, same.size(), cv::Scalar::all(255));
    EXPECT_EQ(cv::norm(same, expected, cv::NORM_INF), 0);
}

// Grey pages go to OpenCV's own warp, with the same result.
TEST(PageWarp, GreyPagesGiveTheSamePixels) {
    const cv::Mat m = map_of(2.0, cv::Point2f(400, 500), cv::Point2f(-10, -10));
    const cv::Mat grey = noise({800, 1000}, CV_8UC1, 3);
    cv::Mat out;
    warp_page(grey, out, m, {780, 980}, cv::Scalar::all(0));
    EXPECT_EQ(cv::norm(out, reference(grey, m, {780, 980}, cv::Scalar::all(0)), cv::NORM_INF), 0);
}
