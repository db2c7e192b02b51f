// The list forms every step shares: which images of a sheet a step sees, with which side.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "imgproc/steps/image_apply.h"

using namespace qarn;

namespace {

// Pins down which images of a sheet reach a step's apply, and with which side number, for the
// three ways of walking a list. A probe step overrides apply_sides to pick one of the base class
// walks by its form, and the walk calls back into the probe's apply, which logs what it was given.
// Each test fills a sheet with images of distinct grey levels, so the log shows both the selection
// and the order.
enum class form { by_default, counted, front_back };

// Records the first pixel and side of each image it is applied to, and can empty images.
struct probe : CImageApply {
    explicit probe(form f, bool empties = false) : form_(f), empties_(empties) {}
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override {
        switch (form_) {
            case form::by_default:
                // The qualified name is needed: an unqualified call would dispatch to this
                // override again and recurse without end.
                CImageApply::apply_sides(images, two_sided);
                break;
            case form::counted:
                apply_counted_sides(images);
                break;
            case form::front_back:
                apply_front_back(images, two_sided);
                break;
        }
    }
    void apply(cv::Mat& image, int side) override {
        // The pixel must be read before the release below, which leaves no data to read.
        seen.emplace_back(image.at<uint8_t>(0, 0), side);
        if (empties_) image.release();
    }
    std::vector<std::pair<int, int>> seen;

private:
    form form_;
    bool empties_;
};

cv::Mat img(uint8_t v) { return cv::Mat(2, 2, CV_8UC1, cv::Scalar(v)); }

using seen_list = std::vector<std::pair<int, int>>;

TEST(ListForms, TheDefaultFormStopsAfterTheFirstImageOfOneSidedSheets) {
    std::vector<cv::Mat> sheet = {img(1), img(2), img(3)};
    probe one(form::by_default);
    one.apply_sides(sheet, false);
    EXPECT_EQ(one.seen, seen_list({{1, 0}}));
    probe both(form::by_default);
    both.apply_sides(sheet, true);
    EXPECT_EQ(both.seen, seen_list({{1, 0}, {2, 0}, {3, 0}}));
    // An empty first image still counts as image 0.
    std::vector<cv::Mat> dropped_front = {cv::Mat(), img(2)};
    probe none(form::by_default);
    // Image 2 is not seen: the one-sided walk ends after index 0 even though that image was
    // skipped as empty.
    none.apply_sides(dropped_front, false);
    EXPECT_TRUE(none.seen.empty());
}

TEST(ListForms, CountedSidesNumberTheNonEmptyImages) {
    std::vector<cv::Mat> sheet = {cv::Mat(), img(5), img(6)};
    probe p(form::counted);
    // The flag is false, yet two images are seen, because the counted form does not take it.
    p.apply_sides(sheet, false);
    EXPECT_EQ(p.seen, seen_list({{5, 0}, {6, 1}}));
}

TEST(ListForms, FrontAndBackSeeTwoImagesAtMost) {
    std::vector<cv::Mat> sheet = {img(1), img(2), img(3)};
    probe p(form::front_back);
    p.apply_sides(sheet, true);
    EXPECT_EQ(p.seen, seen_list({{1, 0}, {2, 1}}));
    std::vector<cv::Mat> none;
    probe q(form::front_back);
    q.apply_sides(none, true);
    EXPECT_TRUE(q.seen.empty());
}

TEST(ListForms, AnEmptiedImageStaysInTheList) {
    std::vector<cv::Mat> sheet = {img(1), img(2)};
    probe p(form::by_default, true);
    p.apply_sides(sheet, true);
    // Size is asserted before indexing; released images keep their slots, so later positions do
    // not shift.
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_TRUE(sheet[0].empty());
    EXPECT_TRUE(sheet[1].empty());
}

}  // namespace
