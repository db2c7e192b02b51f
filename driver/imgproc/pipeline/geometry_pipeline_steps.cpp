// The pipeline's geometry steps: splitting raw side-by-side images, front/back swap,
// single-side output, cropping, hole removal, resolution change, rotation, image splitting and
// folding, and the discarding of blank pages. Each step reads its switches from the parameter
// record and the settings block and changes the working images of the sheet.
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline/step_pattern.h"
#include "imgproc/steps/geometry/auto_crop.h"
#include "imgproc/steps/geometry/concatenation.h"
#include "imgproc/steps/geometry/discard_blank.h"
#include "imgproc/steps/geometry/hole_fill.h"
#include "imgproc/steps/geometry/rotation_resize.h"

namespace qarn {

namespace {

// Paper codes of the record and the device.
constexpr uint8_t papertype_max_size = 54;
// Two numberings are in play: 54 is compared with the record's papertype, while 20 and 21 are
// compared with the paper value of the settings block. A step must test the field that belongs to
// its constant.
constexpr int32_t paper_code_max_size = 20;
constexpr int32_t paper_code_max_size_autocrop = 21;
constexpr int32_t page_mode_back_only = 6;

bool is_one_of(product_type type, std::initializer_list<product_type> types) {
    for (product_type t : types)
        if (t == type) return true;
    return false;
}

// Flip codes of the packet header: 1 about the horizontal axis, 2 about the vertical, 3 both.
void flip_by_code(cv::Mat& image, uint32_t code) {
    // OpenCV counts differently from the header: its 0 turns about the horizontal axis, 1 about
    // the vertical, and a negative value about both. Code 0 matches no branch and leaves the image
    // as it is.
    if (code == 1)
        cv::flip(image, image, 0);
    else if (code == 2)
        cv::flip(image, image, 1);
    else if (code == 3)
        cv::flip(image, image, -1);
}

// Turning about both axes equals a rotation by 180 degrees, so the size stays the same and the
// work is done in the image's own pixels.
void turn_half(cv::Mat& image) { cv::flip(image, image, -1); }

// One raw image of the T87 whose packet header tells how its sides lie in it.
void split_by_header(const cv::Mat& image, uint32_t format, std::vector<cv::Mat>& out) {
    // The mask keeps bits 1 to 4, so bit 0 has no influence and the layout is an even number. A
    // format of 0x0100000A gives layout 10, front flip 1 and back flip 0.
    const uint32_t layout = format & 0x1Eu;
    const uint32_t front_flip = (format >> 24) & 3u;
    const uint32_t back_flip = (format >> 26) & 3u;
    // The first argument is taken as the front: it gets the front flip and goes into the output
    // first. The parameters are matrix headers that share pixels with what is passed in, which is
    // why the callers hand over clones.
    const auto append_pair = [&](cv::Mat first, cv::Mat second) {
        flip_by_code(first, front_flip);
        flip_by_code(second, back_flip);
        out.push_back(first);
        out.push_back(second);
    };
    // The halves are views, and an odd last column or row is left out so that both have equal
    // size: 2481 columns give 0 to 1239 and 1240 to 2479.
    const cv::Mat left = image.colRange(0, image.cols / 2);
    const cv::Mat right = image.colRange(image.cols / 2, image.cols / 2 * 2);
    const cv::Mat top = image.rowRange(0, image.rows / 2);
    const cv::Mat bottom = image.rowRange(image.rows / 2, image.rows / 2 * 2);
    // The flips work on copies so that the raw image stays as it came.
    switch (layout) {
        // Layouts 8 and 10 lie side by side, with the front on the left for 8 and on the right for
        // 10. Layouts 4 and 6 are stacked, with the front on top for 4 and at the bottom for 6.
        case 8:
            append_pair(left.clone(), right.clone());
            break;
        case 10:
            append_pair(right.clone(), left.clone());
            break;
        case 4:
            append_pair(top.clone(), bottom.clone());
            break;
        case 6:
            append_pair(bottom.clone(), top.clone());
            break;
        case 0:
        // The raw image holds one side here, the front for layout 0 and the back for 2, so it
        // takes that side's flip code. It is cloned just when a flip will write to it; otherwise
        // the output shares the raw pixels.
        case 2: {
            cv::Mat single = image;
            const uint32_t code = layout == 0 ? front_flip : back_flip;
            if (code != 0) {
                single = image.clone();
                flip_by_code(single, code);
            }
            out.push_back(single);
            break;
        }
        // A layout outside the known ones is passed on whole and unflipped, so the sheet still has
        // an image.
        default:
            out.push_back(image);
            break;
    }
}

}  // namespace

// The switch is settings_.zero and the factor settings_.one. Width is kept and the empty size lets
// OpenCV derive the rows from the factor: 1.02 turns 3000 rows into 3060. The comparison is
// written so that a NaN factor is refused as well.
uint32_t imgproc::stretch_height(void*, uint32_t*, int) {
    if (!settings_.zero) return imgproc_status::ok;
    const double factor = settings_.one;
    // A factor that is not positive would make no image at all.
    if (!(factor > 0)) return imgproc_status::ok;
    for (cv::Mat& image : images_)
        if (!image.empty()) cv::resize(image, image, cv::Size(), 1.0, factor, cv::INTER_LINEAR);
    return imgproc_status::ok;
}

// Replaces each raw image by its sides. A T87 sheet that already arrives as two images is left
// alone, since splitting it again would cut the sides in half.
uint32_t imgproc::split_original(void*, uint32_t*, int position) {
    const bool t87 = product_ == product_type::T87;
    if (!(t87 && images_.size() == 2)) {
        std::vector<cv::Mat> taken;
        // The swap empties images_ while the raw images stay alive in taken, so the loop can
        // append the sides without disturbing what it iterates over.
        taken.swap(images_);
        for (const cv::Mat& image : taken) {
            if (t87) {
                split_by_header(image, header_.format, images_);
                // In test mode the first side loses its last 400 rows and the second its first
                // 400. The test for more than 500 rows leaves the first side at least 101; the
                // minimum keeps the range of a shorter second side valid, though empty.
                if (test_mode_ && !images_.empty() && images_[0].rows > 500 &&
                    images_.size() >= 2) {
                    images_[0] = images_[0].rowRange(0, images_[0].rows - 400);
                    images_[1] =
                        images_[1].rowRange(std::min(400, images_[1].rows), images_[1].rows);
                }
            } else {
                // The right half goes first and so becomes images_[0]. Both halves are views into
                // the raw buffer, and an odd last column is dropped.
                const int half = image.cols / 2;
                images_.push_back(image.colRange(half, half * 2));
                images_.push_back(image.colRange(0, half));
            }
        }
    }
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    dump_step("org_img_spilt", position);
    return imgproc_status::ok;
}

// Exchanges the first two images of a duplex sheet. With fewer than two there is nothing to
// exchange, and that counts as success.
uint32_t imgproc::change_front_back(void*, uint32_t*, int position) {
    if (!params_.is_duplex || !params_.is_switchfrontback || images_.size() < 2)
        return imgproc_status::ok;
    // Only the matrix headers change places; no pixels are copied.
    std::swap(images_[0], images_[1]);
    const int kind = int(params_.imageRotateDegree);
    // With rotation code 1 or 3 the image that has just become the second, the former first, is
    // also turned by half. The test must follow the swap, or it would turn the other side.
    if ((kind == 1 || kind == 3) && !images_[1].empty()) turn_half(images_[1]);
    dump_step("change_fb", position);
    return imgproc_status::ok;
}

uint32_t imgproc::output_single(void*, uint32_t*, int position) {
    if (params_.is_duplex || images_.empty()) return imgproc_status::ok;
    // Index 1 is kept for page mode 6 when a second image exists. In other cases, including mode 6
    // with a single image, index 0 is kept.
    const size_t keep = settings_.page == page_mode_back_only && images_.size() > 1 ? 1 : 0;
    // The local header is needed because assign must not be given a reference to an element of the
    // vector it overwrites. It also keeps the pixels alive meanwhile.
    cv::Mat image = images_[keep];
    images_.assign(1, image);
    dump_step("output_single", position);
    return imgproc_status::ok;
}

uint32_t imgproc::auto_crop_long(void*, uint32_t*, int position) {
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    // This crop runs for paper value 20 of the settings, whereas auto_crop decides by the record's
    // papertype. An empty sheet is reported before that test, so it is an error even when the step
    // would be skipped.
    if (settings_.paper != paper_code_max_size) return imgproc_status::ok;
    CImageApplyAutoCropL step(params_.is_autocrop != 0, params_.fillbackground != 0,
                              params_.isfillcolor != 0, double(params_.AutoCrop_threshold),
                              params_.indent);
    return run_listed(*this, step, "Auto cropL", "max_size_image", position);
}

uint32_t imgproc::auto_crop(void*, uint32_t*, int position) {
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    if (params_.papertype == papertype_max_size) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Auto crop.");
    // The paper size is computed at the native resolution because the crop works on images in that
    // scale; resolution_change computes it at the target resolution instead.
    const paper_pixels paper = paper_size_in_pixels(
        paper_table_, params_.papertype, params_.resolution_native, params_.orientation != 0);
    // White is the default. Setting 1 passes -1, which no 8-bit pixel can hold, in place of a real
    // colour, and setting 2 passes the configured colour in blue, green, red order to match the
    // channel order of the images.
    cv::Scalar fill(255, 255, 255, 0);
    if (settings_.bkg_fill_color == 1)
        fill = cv::Scalar(-1, 0, 0, 0);
    else if (settings_.bkg_fill_color == 2)
        fill = cv::Scalar(settings_.bkg_fill_blue, settings_.bkg_fill_green, settings_.bkg_fill_red,
                          0);
    CImageApplyAutoCrop step(params_.is_autocrop != 0, params_.autodescrew != 0,
                             params_.fillbackground != 0, cv::Size(paper.width, paper.height),
                             params_.is_convex != 0, fill, double(params_.AutoCrop_threshold),
                             params_.noise, params_.indent, params_.is_dark_sample != 0, 1.0, 1.0,
                             0);
    return run_listed(*this, step, "Auto crop", "auto_crop", position, false);
}

uint32_t imgproc::custom_crop(void*, uint32_t*, int position) {
    if (!params_.crop_enable) return imgproc_status::ok;
    // The rectangle is taken from the record as it stands, with no conversion between the native
    // and the target resolution.
    CImageApplyCustomCrop step(
        cv::Rect(params_.crop_x, params_.crop_y, params_.crop_width, params_.crop_height));
    return run_listed(*this, step, "Custom crop", "croprect", position);
}

uint32_t imgproc::fill_hole(void*, uint32_t*, int position) {
    if (settings_.paper == paper_code_max_size_autocrop) return imgproc_status::ok;
    // The record holds percentages and the step takes fractions in the order top, bottom, left,
    // right: 10 becomes 0.1. One positive edge is enough for the step to run.
    const std::array<float, 4> edges = {
        params_.fillhole_top / 100.0f, params_.fillhole_bottom / 100.0f,
        params_.fillhole_left / 100.0f, params_.fillhole_right / 100.0f};
    if (edges[0] <= 0 && edges[1] <= 0 && edges[2] <= 0 && edges[3] <= 0) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Remove holes.");
    CImageApplyOutHole step(edges, 3);
    // T54 treats each image on its own, and so does T57 for simplex sheets or when the source is
    // not the feeder. Other cases hand over the whole list, so the step can see the sides
    // together.
    const bool one_by_one =
        product_ == product_type::T54 ||
        (product_ == product_type::T57 && (!params_.is_duplex || settings_.source_not_adf));
    if (one_by_one) {
        for (cv::Mat& image : images_) step.apply(image, 1);
    } else {
        step.apply_sides(images_, true);
    }
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Remove holes, mats are empty.");
    } else {
        dump_step("fill_hole", position);
        driver_log(log_level::info, "Finish algorithm -- Remove holes.");
    }
    return imgproc_status::ok;
}

// The T87 also skips the maximum paper size and compares the resolutions with a tolerance; the
// other products skip on exact equality alone.
uint32_t imgproc::resolution_change(void*, uint32_t*, int position) {
    const float native = params_.resolution_native;
    const float target = params_.resolution_dst;
    if (product_ == product_type::T87 &&
        (params_.papertype == papertype_max_size || std::fabs(native - target) < 1e-6))
        return imgproc_status::ok;
    if (native == target) return imgproc_status::ok;
    // Without a source resolution no factor exists; the images stay as they are.
    if (!(native > 0)) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Resize resolution.");
    const paper_pixels paper =
        paper_size_in_pixels(paper_table_, params_.papertype, target, params_.orientation != 0);
    // When a crop is switched on, the step gets mode 0 and the ratio of the resolutions, such as
    // 200 / 300 = 0.667. Otherwise it gets mode 1 and a factor of 1.0, with the paper's pixel size
    // at the target resolution as the measure.
    const bool scale = params_.is_autocrop || params_.crop_enable;
    const double factor = scale ? double(target) / double(native) : 1.0;
    CImageApplyResize step(scale ? 0 : 1, cv::Size(paper.width, paper.height), factor, factor);
    return run_listed(*this, step, "Resize resolution", "resolution_change", position, false);
}

uint32_t imgproc::resize_quality(void*, uint32_t*, int position) {
    if (settings_.quality_first == 1 || params_.papertype == papertype_max_size)
        return imgproc_status::ok;
    const double native = params_.resolution_native;
    const double target = params_.resolution_dst;
    if (!(native > 0) || !(target > 0)) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Resize quality.");
    // The ratio is the inverse of the one in resolution_change: native 300 and target 200 give 1.5
    // here. Both values were tested as positive above, so the division is defined.
    const double factor = native / target;
    for (cv::Mat& image : images_)
        if (!image.empty()) cv::resize(image, image, cv::Size(), factor, factor, cv::INTER_LINEAR);
    // The loop does nothing for an empty list, so the missing data is reported here. The early
    // returns above give ok even without images.
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    dump_step("quality", position);
    driver_log(log_level::info, "Finish algorithm -- Resize quality.");
    return imgproc_status::ok;
}

uint32_t imgproc::rotate(void*, uint32_t*, int position) {
    if (params_.is_autotext) return imgproc_status::ok;
    if (params_.imageRotateDegree == 0 && !params_.is_backrotate180) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Rotate image.");
    const int degree = int(params_.imageRotateDegree);
    // Codes outside 1 to 3 become 0 instead of ending the step, because the back side may still
    // need its half turn.
    const int kind = degree >= 1 && degree <= 3 ? degree : 0;
    // The separate turn of the back is dropped when the sheet will be split, since split_image
    // turns the pieces by its own rules.
    const bool back_side = params_.is_backrotate180 && !params_.is_split;
    CImageApplyRotation step(kind, back_side, int(params_.resolution_native));
    step.apply_sides(images_, params_.is_duplex != 0);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Rotate image, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    dump_step("orentation", position);
    driver_log(log_level::info, "Finish algorithm -- Rotate image.");
    return imgproc_status::ok;
}

uint32_t imgproc::fold(void*, uint32_t*, int position) {
    if (!params_.en_fold || params_.papertype == papertype_max_size) return imgproc_status::ok;
    CImageApplyConcatenation step(params_.fold_concatmode, cv::Scalar(255, 255, 255, 0));
    return run_listed(*this, step, "Fold", "fold", position);
}

uint32_t imgproc::split_image(void*, uint32_t*, int position) {
    if (!params_.is_split || params_.papertype == papertype_max_size) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Split image.");
    std::vector<cv::Mat> taken;
    taken.swap(images_);
    // Multiple output, red multi-output or duplex each suffice to pass true for all images; a
    // plain simplex sheet passes false.
    const bool all_images = settings_.multiout || params_.multi_output_red || params_.is_duplex;
    std::vector<cv::Mat> pieces = split_images(true, taken, all_images);

    using P = product_type;
    const bool register_family = is_one_of(product_, {P::T63, P::T74, P::T94});
    // T61 and T72 are never normal. T63, T74 and T94 are not normal for even image numbers in
    // duplex: number 4 is turned and number 5 is not. Other products are normal for each image.
    const bool normal = !is_one_of(product_, {P::T61, P::T72}) &&
                        (!register_family || image_number_ % 2 == 1 || !params_.is_duplex);
    const bool turn_later_pieces = is_one_of(
        product_, {P::T81, P::T82, P::T86, P::T87, P::T88, P::T96, P::T61, P::T91, P::T92});
    for (size_t i = 0; i < pieces.size(); ++i) {
        cv::Mat& piece = pieces[i];
        if (piece.empty()) continue;
        if (!normal) turn_half(piece);
        // The index counts empty pieces too, so skipping one does not shift which pieces count as
        // later. On T61 both conditions hold from index 2 on, and the two half turns cancel out.
        if (i >= 2 && turn_later_pieces) turn_half(piece);
        images_.push_back(piece);
    }

    // The quarter turn comes on top of the half turns above. On T81 pieces 0 and 1 get the quarter
    // alone, while pieces from index 2 on get half plus quarter, which puts them 180 degrees
    // apart. T63 and T72 keep none.
    int kind = CImageApplyRotation::none;
    if (is_one_of(product_,
                  {P::T74, P::T94, P::T91, P::T92, P::T81, P::T82, P::T86, P::T87, P::T88, P::T96}))
        kind = CImageApplyRotation::quarter_clockwise;
    else if (product_ == P::T61)
        kind = CImageApplyRotation::quarter_counter;
    CImageApplyRotation turn(kind, false, int(params_.resolution_native));
    turn.apply_sides(images_, true);

    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Split image, mats are empty.");
    } else {
        dump_step("split", position);
        driver_log(log_level::info, "Finish algorithm -- Split image.");
    }
    return imgproc_status::ok;
}

uint32_t imgproc::discard_blank(void*, uint32_t*, int position) {
    if (!settings_.discard_blank) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Discard blank.");
    std::vector<cv::Mat> taken;
    taken.swap(images_);
    // With the automatic variant the deviation grows by half and is cut to an integer, so 5
    // becomes 7. The edge scales with the output resolution: 400 gives 300.
    int deviation = params_.discardblank_percent;
    int edge = 150;
    if (params_.is_autodiscradblank_vince) {
        deviation = int(deviation * 1.5);
        edge = int(params_.resolution_dst / 200 * 150);
    }
    // An edge width set in the record overrides both the fixed 150 and the scaled value, so this
    // line must come last.
    if (params_.blank_edge_width > 0) edge = params_.blank_edge_width;
    CImageApplyDiscardBlank step(40.0, edge, double(deviation), 0.0, 5);

    bool front_blank = false;
    bool back_blank = false;
    for (size_t i = 0; i < taken.size(); ++i) {
        step.apply(taken[i], 0);
        // The step reports a blank page by leaving its image empty. An image that was already
        // empty counts as blank too.
        if (taken[i].empty()) {
            if (i == 0) front_blank = true;
            if (i == 1) back_blank = true;
        } else {
            // Kept images move up: when the front is blank, the back becomes images_[0]. The flags
            // therefore use the index in taken.
            images_.push_back(taken[i]);
        }
    }
    // This test comes first because two blank sides also leave the list empty and would otherwise
    // get the other status. A lone blank image sets just the front flag and ends in
    // stopped_keep_images.
    if (front_blank && back_blank) return imgproc_status::both_sides_blank;
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Discard blank, empty.");
        return imgproc_status::stopped_keep_images;
    }
    dump_step("discardBlank", position);
    driver_log(log_level::info, "Finish algorithm -- Discard blank.");
    return imgproc_status::ok;
}

}  // namespace qarn
