// The pipeline's tone, colour and clean-up steps: background fading, multi-output, colour
// recognition, colour filters, gamma, brightness and contrast, anti-permeation, colour and
// colour-cast correction, shadow correction, sharpening, texture, moire and noise removal,
// binarisation, answer-sheet red removal, automatic contrast and threshold and line removal. Each
// reads its switch from the parameter record or the settings block and runs one step object over
// the working images.
#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline/step_pattern.h"
#include "imgproc/steps/adjust_colors.h"
#include "imgproc/steps/auto_tone.h"
#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/channel.h"
#include "imgproc/steps/color_cast_correct.h"
#include "imgproc/steps/color_recognition.h"
#include "imgproc/steps/custom_gamma.h"
#include "imgproc/steps/detach_noise.h"
#include "imgproc/steps/dispersion.h"
#include "imgproc/steps/fade_background.h"
#include "imgproc/steps/filter.h"
#include "imgproc/steps/geometry/hole_fill.h"
#include "imgproc/steps/hsv_correct.h"
#include "imgproc/steps/line_removal.h"
#include "imgproc/steps/multi_output.h"
#include "imgproc/steps/texture_removal.h"

namespace qarn {

namespace {

// At this paper type fade_background, custom_gamma, multi_out, multi_out_red and auto_color return
// ok and leave the images as they are, even with their own switch on.
constexpr uint8_t papertype_max_size = 54;
constexpr int32_t pixtype_bw = 0;
constexpr int32_t pixtype_colour = 2;
// With this pixel type a pending gamma table is ignored: custom_gamma returns early and
// brightness_contrast_gamma applies its three values instead.
constexpr int32_t pixtype_3 = 3;
// Value 3, not 0, turns the colour filter off: a filter of 0 still runs CImageApplyChannel.
constexpr uint8_t filter_none = 3;
// Block and constant are shared by binarize, auto_threshold, multi_out and remove_line, so a
// change here shifts the black-and-white result of these four together.
constexpr int32_t binarize_block = 51;
constexpr int32_t binarize_constant = 41;
// Replaces the pipeline's threshold_ in binarize when settings_.auto_threshold is set, and is the
// fixed level of the auto_threshold operation.
constexpr int32_t auto_threshold_level = 40;

// Maps the product to the kind number that color_cast_correction hands its step. T86, T88 and T96
// share kind 3; a product not listed gets 255, and the step is still built and run with it.
int32_t colour_cast_kind(product_type type) {
    switch (type) {
        case product_type::T81:
            return 2;
        case product_type::T82:
            return 6;
        case product_type::T86:
        case product_type::T88:
        case product_type::T96:
            return 3;
        case product_type::T91:
            return 5;
        case product_type::T92:
            return 4;
        default:
            return 255;
    }
}

// The end of the steps that log their own start: an emptied list is 266 without a line.
uint32_t finish_quietly(imgproc& pipeline, const char* name, const char* tag, int position) {
    // Tested before dump_step because an emptied list has no result to dump; the callers return
    // this code as their own.
    if (pipeline.images().empty()) return SCANNER_ERR_NO_DATA;
    pipeline.dump_step(tag, position);
    driver_log(log_level::info, "Finish algorithm -- %s.", name);
    return imgproc_status::ok;
}

// Line removal option: 1 horizontal, 2 vertical, 3 table (both); others remove nothing.
int32_t line_removal_kind(int32_t option) {
    switch (option) {
        case 1:
            return CImageApplyLineRemoval::horizontal;
        case 2:
            return CImageApplyLineRemoval::vertical;
        case 3:
            return CImageApplyLineRemoval::both;
        default:
            return -1;
    }
}

// Every working image in order through the step; all it returns makes the new list.
void run_multi(std::vector<cv::Mat>& images, IMulti& step) {
    // The originals move to a local list so that results can be appended to images while the loop
    // reads the inputs. Inserting into the list being walked could reallocate it and break the
    // iteration.
    std::vector<cv::Mat> taken;
    taken.swap(images);
    for (const cv::Mat& image : taken) {
        // A step may return several images or none for one input: two inputs giving 3 and 0
        // results leave a list of 3. Both callers therefore test for an empty list afterwards.
        std::vector<cv::Mat> out = step.apply(image);
        images.insert(images.end(), out.begin(), out.end());
    }
}

}  // namespace

uint32_t imgproc::fade_background(void*, uint32_t*, int position) {
    // The switch is tested before the list, so with the step off an empty list still counts as ok.
    // With it on, the list is checked here and again in finish_quietly, in case the step empties
    // it.
    if (!params_.fadeback || params_.papertype == papertype_max_size) return imgproc_status::ok;
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    driver_log(log_level::info, "Start algorithm -- Remove background color.");
    CImageApplyFadeBackGroudColor step(20, 255, params_.fadeback_range);
    step.apply_sides(images_, params_.is_duplex != 0);
    return finish_quietly(*this, "Remove background color", "fadeback", position);
}

uint32_t imgproc::remove_dispersion(void*, uint32_t*, int position) {
    if (params_.pixtype != pixtype_colour) return imgproc_status::ok;
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    driver_log(log_level::info, "Start algorithm -- Remove color dispersion.");
    CImageApplyDispersion step(0.15f, 0.806f, 0.484f, 0.35f);
    // Passes false whatever params_.is_duplex says, while the other direct apply_sides calls in
    // this file pass the duplex setting.
    step.apply_sides(images_, false);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Remove color dispersion, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    dump_step("dispersion", position);
    driver_log(log_level::info, "Finish algorithm -- Remove color dispersion.");
    return imgproc_status::ok;
}

uint32_t imgproc::filter_channel(void*, uint32_t*, int position) {
    if (params_.filter == filter_none) return imgproc_status::ok;
    CImageApplyChannel step(params_.filter);
    return run_listed(*this, step, "Filter color", "channel", position);
}

// The pending table itself is the switch. The early returns leave it in place, so it stays pending
// and goes on holding back brightness_contrast_gamma unless the pixel type is 3.
uint32_t imgproc::custom_gamma(void*, uint32_t*, int position) {
    if (gamma_table_.empty() || params_.pixtype == pixtype_3 ||
        params_.papertype == papertype_max_size)
        return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Custom gamma.");
    CImageApplyCustomGamma step(gamma_table_.data(), int32_t(gamma_table_.size()));
    // The table is applied once per table handed over.
    gamma_table_.clear();
    // The start line is already logged above, and the final false is passed here as in auto_color,
    // which also logs its own start. The steps that log no start before run_listed omit it.
    return run_listed(*this, step, "Custom gamma", "adjust_color", position, false);
}

uint32_t imgproc::brightness_contrast_gamma(void*, uint32_t*, int position) {
    // A pending custom table takes precedence over brightness, contrast and gamma. Because
    // custom_gamma clears the table when it runs, the order of the two operations matters: run
    // after it, this step finds the table empty and applies its own values as well.
    if (!gamma_table_.empty() && params_.pixtype != pixtype_3) return imgproc_status::ok;
    // These are the neutral settings, at which the step has nothing to change. 128 and 4 are exact
    // in float, so equality works; gamma gets a band instead, so 1.005 still counts as neutral.
    if (params_.brightness == 128.0f && params_.contrast == 4.0f && params_.gamma >= 0.99f &&
        params_.gamma <= 1.01f)
        return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Adjust brightness, contrast, gamma.");
    // Brightness becomes an offset from 128, and contrast counts 12 units for each step away from
    // 4: brightness 150 gives 22, contrast 6 gives 24 and contrast 2 gives -24. The casts cut
    // toward zero, so brightness 127.5 gives 0.
    CImageApplyAdjustColors step(int32_t(params_.brightness - 128.0f),
                                 int32_t((params_.contrast - 4.0f) * 12.0f), params_.gamma);
    step.apply_sides(images_, params_.is_duplex != 0);
    dump_step("brt_ctrs_y", position);
    driver_log(log_level::info, "Finish algorithm -- Adjust brightness, contrast, gamma.");
    // An empty list also ends as ok here, as it does in auto_contrast, auto_threshold and
    // remove_line; other steps answer SCANNER_ERR_NO_DATA for it.
    return imgproc_status::ok;
}

uint32_t imgproc::anti_inflow(void*, uint32_t*, int position) {
    if (params_.refuseInflow == 0) return imgproc_status::ok;
    // shadow_correction runs the same step class with the fixed values 100 and 40, so a change
    // inside CImageApplyRefuseInflow affects both operations.
    CImageApplyRefuseInflow step(20, params_.refuse_inflow_level);
    return run_listed(*this, step, "Refuse inflow", "antiInflow", position);
}

uint32_t imgproc::color_correction(void*, uint32_t*, int position) {
    // The switch is reserved120 and the step is CImageApplyAutoContrast. The auto_contrast
    // operation has a separate switch in settings_ and runs CImageApplyAutoBrightness, so the two
    // are independent in spite of their names.
    if (params_.reserved120 == 0) return imgproc_status::ok;
    CImageApplyAutoContrast step;
    return run_listed(*this, step, "Auto color correct", "colorCorrection", position);
}

uint32_t imgproc::color_cast_correction(void*, uint32_t*, int position) {
    // Bit 6 of correction_flags_ (mask 0x40) overrides the parameter switch: flags of 0x40 or 0x41
    // skip the step, while 0x3F lets it run.
    if (!params_.is_colorcast || (correction_flags_ & (1u << 6))) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Color cast correct.");
    const int32_t kind = colour_cast_kind(product_);
    for (cv::Mat& image : images_) {
        // Each image gets a new step object, so no state kept in the step carries over from one
        // page to the next. The kind depends on the product alone and is looked up once.
        CImageApplyColorCastCorrect step(kind);
        step.apply(image, 1);
    }
    return finish_quietly(*this, "Color cast correct", "color_cast_correction", position);
}

uint32_t imgproc::shadow_correction(void*, uint32_t*, int position) {
    if (!settings_.shadow_correction) return imgproc_status::ok;
    CImageApplyRefuseInflow step(100, 40);
    return run_listed(*this, step, "Shadow correction", "shadow_correction", position);
}

uint32_t imgproc::sharpen(void*, uint32_t*, int position) {
    if (params_.sharpen == 0) return imgproc_status::ok;
    // params_.sharpen is both the switch and the filter selector: a nonzero value becomes the
    // first argument, the place where remove_moire passes its own constant. A new filter value
    // must therefore not be 0.
    CImageApplyFilter step(params_.sharpen, 30);
    return run_listed(*this, step, "Sahrp and blur", "sharpenType", position);
}

uint32_t imgproc::remove_moire(void*, uint32_t*, int) {
    if (params_.removeMorr == 0) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Remove moire.");
    CImageApplyFilter step(CImageApplyFilter::remove_moire, 30);
    step.apply_sides(images_, params_.is_duplex != 0);
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    driver_log(log_level::info, "Finish algorithm -- Remove moire.");
    return imgproc_status::ok;
}

uint32_t imgproc::remove_noise(void*, uint32_t*, int position) {
    // Two parameters work together: is_detachnoise is the switch and detachnoise the value given
    // to the step, so setting detachnoise alone has no effect.
    if (!params_.is_detachnoise) return imgproc_status::ok;
    CImageApplyDetachNoise step(params_.detachnoise);
    return run_listed(*this, step, "Remove noise", "nosieDetach", position);
}

uint32_t imgproc::binarize(void*, uint32_t*, int position) {
    if (params_.pixtype != pixtype_bw) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Binaray.");
    const bool automatic = settings_.auto_threshold != 0;
    // The automatic threshold wins over error diffusion: with both set, the step gets local_mean
    // and level 40, the same arguments as in auto_threshold. With errorExtention alone it gets
    // error_diffusion and threshold_.
    const int32_t kind = params_.errorExtention && !automatic
                             ? CImageApplyBWBinaray::error_diffusion
                             : CImageApplyBWBinaray::local_mean;
    CImageApplyBWBinaray step(kind, automatic ? auto_threshold_level : threshold_, binarize_block,
                              binarize_constant);
    step.apply_sides(images_, params_.is_duplex != 0);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Binaray.");
        return SCANNER_ERR_NO_DATA;
    }
    dump_step("errorextention", position);
    driver_log(log_level::info, "Finish algorithm -- Binaray.");
    return imgproc_status::ok;
}

uint32_t imgproc::remove_answer_sheet_red(void*, uint32_t*, int position) {
    if (!params_.hsvcorrect) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Remove red on answer sheet.");
    CImageApplyHSVCorrect step(2, 0, 0xFFFFFFu, 255);
    step.apply_sides(images_, params_.is_duplex != 0);
    // Sent before the empty test, so a Zynq product is notified even when the step leaves no
    // images; multi_out keeps the same order.
    if (is_zynq_product(product_)) notify("is-rid-answer-sheet-red", 0);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Remove red on answer sheet, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    dump_step("answerSheetFilterRed", position);
    driver_log(log_level::info, "Finish algorithm -- Remove red on answer sheet.");
    return imgproc_status::ok;
}

uint32_t imgproc::auto_contrast(void*, uint32_t*, int position) {
    if (!settings_.auto_contrast) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Auto contrast.");
    CImageApplyAutoBrightness step(2.0, cv::Size(8, 8));
    step.apply_sides(images_, params_.is_duplex != 0);
    dump_step("auto_contrast", position);
    driver_log(log_level::info, "Finish algorithm -- Auto contrast.");
    return imgproc_status::ok;
}

uint32_t imgproc::auto_threshold(void*, uint32_t*, int position) {
    // Pixel type plays no part here, whereas binarize needs pixtype_bw; both read the same
    // setting, so a black-and-white scan with it set qualifies for both operations.
    if (!settings_.auto_threshold) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Auto threshold.");
    CImageApplyBWBinaray step(CImageApplyBWBinaray::local_mean, auto_threshold_level,
                              binarize_block, binarize_constant);
    step.apply_sides(images_, params_.is_duplex != 0);
    dump_step("auto_threshold", position);
    driver_log(log_level::info, "Finish algorithm -- Auto threshold.");
    return imgproc_status::ok;
}

uint32_t imgproc::multi_out(void*, uint32_t*, int position) {
    if (!settings_.multiout || params_.papertype == papertype_max_size) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Multi out put.");
    // The level comes from settings_.threshold, not from threshold_, and errorExtention alone
    // picks the method: settings_.auto_threshold has no say here, unlike in binarize.
    IMageMulti step(params_.multi_output_type, settings_.threshold,
                    int16_t(params_.errorExtention ? CImageApplyBWBinaray::error_diffusion
                                                   : CImageApplyBWBinaray::local_mean),
                    binarize_block, binarize_constant);
    run_multi(images_, step);
    if (is_zynq_product(product_)) notify("is-multiout", 0);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Multi out put, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    dump_step("multi_out", position);
    driver_log(log_level::info, "Finish algorithm -- Multi out put.");
    return imgproc_status::ok;
}

uint32_t imgproc::multi_out_red(void*, uint32_t*, int position) {
    if (!params_.multi_output_red || params_.papertype == papertype_max_size)
        return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Multi out put and remove red.");
    ImageMultiOutputRed step(2);
    // The list may come back longer or shorter than it went in, so whatever runs later cannot
    // count on one image for each scanned side.
    run_multi(images_, step);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Multi out put and remove red, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    dump_step("multi_out_red", position);
    driver_log(log_level::info, "Finish algorithm -- Multi out put and remove red.");
    return imgproc_status::ok;
}

uint32_t imgproc::auto_color(void*, uint32_t*, int position) {
    if (!params_.automaticcolor || params_.papertype == papertype_max_size)
        return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Auto recognize color.");
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    CImageApplyColorRecognition step(1);
    return run_listed(*this, step, "Auto recognize color", "auto_matic_color", position, false);
}

uint32_t imgproc::remove_texture(void*, uint32_t*, int) {
    if (!params_.textureRemove) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Remove texture.");
    CImageApplyTextureRemoval step;
    step.apply_sides(images_, params_.is_duplex != 0);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Remove texture, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    driver_log(log_level::info, "Finish algorithm -- Remove texture.");
    return imgproc_status::ok;
}

uint32_t imgproc::remove_line(void*, uint32_t*, int position) {
    if (settings_.remove_line == 0) {
        driver_log(log_level::info, "Start algorithm -- Remove lines, value is NONE, return.");
        return imgproc_status::ok;
    }
    driver_log(log_level::info, "Start algorithm -- Remove lines.");
    // Line removal works on black-and-white pages, so this pass runs for every pixel type, colour
    // included. It uses threshold_ even when settings_.auto_threshold is set.
    CImageApplyBWBinaray binarize(CImageApplyBWBinaray::local_mean, threshold_, binarize_block,
                                  binarize_constant);
    binarize.apply_sides(images_, params_.is_duplex != 0);
    // The sizes are laid out for a resolution of 200 and scale with the output resolution; adding
    // 0.5 before the cast rounds to the nearest whole number. At 200 they are 50, 7 and 3; at 300
    // x is 1.5 and they become 75, 11 and 5.
    const double x = params_.resolution_dst / 200.0;
    CImageApplyLineRemoval step(line_removal_kind(settings_.remove_line), int32_t(50 * x + 0.5),
                                int32_t(7 * x + 0.5), int32_t(3 * x + 0.5));
    // The step is applied image by image rather than through apply_sides, so empty entries are
    // skipped here; they keep their place in the list.
    for (cv::Mat& image : images_)
        if (!image.empty()) step.apply(image, 0);
    dump_step("remove_line", position);
    driver_log(log_level::info, "Finish algorithm -- Remove lines.");
    return imgproc_status::ok;
}

}  // namespace qarn
