// Building the image-process parameter record and the pipeline settings record from the
// settings word and the setting values.
#include <algorithm>
#include <cstring>

#include "api/util/driver_log.h"
#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

namespace sw = settings_word;

namespace {

// Filter setting 0-6 (none, drop red, green, blue, enhance red, green, blue) to record code.
constexpr uint8_t filter_codes[7] = {3, 0, 1, 2, 5, 6, 7};
// Returned for setting 0 and for settings outside the table. Code 0 is a real filter, so tests for
// "a filter is set" must compare with this constant and not with zero.
constexpr uint8_t no_filter = 3;

// The bound check keeps a setting of 7 or more from reading past the table: setting 1 gives code
// 0, setting 4 gives 5, setting 9 gives 3.
uint8_t map_filter(uint32_t setting) { return setting < 7 ? filter_codes[setting] : no_filter; }

// Turns a fraction of the page side into a whole percentage from 0 to 50. A switched-off side
// gives 0 whatever its range holds. Adding 0.5 before the cast rounds to the nearest percent:
// 0.126 becomes 13.1 and then 13, while 0.7 becomes 70 and is clamped to 50.
int32_t side_percent(uint8_t enabled, double range) {
    if (!enabled) return 0;
    const int32_t percent = int32_t(range * 100 + 0.5);
    return std::clamp(percent, 0, 50);
}

}  // namespace

void lumo_scanner::fill_hole_ranges(image_process_params& p) {
    p.fillhole_top = side_percent(rid_hole_t_, search_range_t_);
    p.fillhole_bottom = side_percent(rid_hole_b_, search_range_b_);
    p.fillhole_left = side_percent(rid_hole_l_, search_range_l_);
    p.fillhole_right = side_percent(rid_hole_r_, search_range_r_);
    const int32_t largest =
        std::max({p.fillhole_top, p.fillhole_bottom, p.fillhole_left, p.fillhole_right});
    if (largest > 0) {
        p.is_fillhole = 1;
        p.fillholeratio = largest;
    }
}

// Works in layers: plain copies from the settings word and members, then corrections that overrule
// them by paper, mode and fold, then a copy into image_params_. Later steps read fields written by
// earlier ones, so the order matters. The caller must have set resolution_dst beforehand.
uint32_t lumo_scanner::fill_image_process_params(image_process_params& p) {
    const uint64_t word = image_prc_param_;
    const uint32_t paper = sw::get(word, sw::paper);
    const uint32_t page = sw::get(word, sw::page);
    const uint32_t mode = sw::get(word, sw::mode);
    // An input taken from the record itself; the noise level and the millimetre conversions below
    // depend on it.
    const float dpi = p.resolution_dst;

    p.papertype = uint8_t(paper_size_code_ & 0xFF);
    p.orientation = paper >= 10 && paper <= 16 ? 3 : 0;
    p.en_sizecheck = size_check_;
    // Page 0 gives 0 and pages 1 to 5 give 1. A higher page gives 2 on a T74 model and 0 on
    // others.
    p.is_duplex = page == 0 ? 0 : page <= 5 ? 1 : (is_t74_model(model_code_) ? 2 : 0);
    p.en_fold = page == 5;
    // A first value only: multi-output and an active filter can still change it below, and auto
    // mode starts as 2 like colour.
    p.pixtype = mode == sw::color_mode_bw ? 0 : mode == sw::color_mode_gray ? 1 : 2;
    p.automaticcolor = auto_color_;
    p.always_one = 1;
    p.gamma = float(gamma_);
    p.is_autocontrast = 0;
    // Needs papertype and orientation from the lines above. Types 0 and 52 crop without asking
    // auto_crop_for_paper.
    p.is_autocrop =
        (p.papertype == 0 || p.papertype == 52) ? 1 : auto_crop_for_paper(p.orientation);
    p.is_autodiscradblank_normal = page == 2 || page_discards_blank_ || discard_blank_;
    p.discardblank_percent = int32_t(blank_sensitivity_);
    p.is_autodiscradblank_vince = page == 3;
    p.is_switchfrontback = uint8_t(sw::get(word, sw::exchange));
    p.autodescrew = uint8_t(sw::get(word, sw::anti_skew));
    p.multi_output_red = uint8_t(sw::get(word, sw::rid_multiout_red));
    p.hsvcorrect = uint8_t(sw::get(word, sw::rid_answer_sheet_red));
    p.filter = no_filter;
    p.sharpen = uint8_t(sw::get(word, sw::sharpen));
    p.enhance_color = 0;
    p.fillbackground = uint8_t(sw::get(word, sw::erase_black_frame));
    p.is_convex = sw::get(word, sw::bkg_fill_mode) == 0;
    // The noise size grows with the resolution: a level of 5 becomes 7 at 300 dpi (7.5 truncated)
    // and 15 at 600 dpi. Other resolutions keep the plain level.
    p.noise = anti_noise_level_;
    if (dpi == 300.0f)
        p.noise = int32_t(anti_noise_level_ * 1.5);
    else if (dpi == 600.0f)
        p.noise = anti_noise_level_ * 3;
    p.indent = int32_t(margin_);
    p.AutoCrop_threshold = int32_t(text_threshold_);
    p.is_backrotate180 = uint8_t(sw::get(word, sw::rotate_bkg_180));
    p.is_dogeardetection = uint8_t(sw::get(word, sw::check_dog_ear));
    p.capturepixtype = 0;
    p.reserved92 = 0;
    // General values for the whole page; fill_hole_ranges may replace both of them further down.
    p.is_fillhole = uint8_t(sw::get(word, sw::rid_hole));
    p.fillholeratio = int32_t(search_range_all_);
    p.is_detachnoise = uint8_t(sw::get(word, sw::noise_optimize));
    p.detachnoise = int32_t(noise_size_);
    p.is_autotext = sw::get(word, sw::direction) == 4;
    p.isfillcolor = fill_color_;
    p.refuseInflow = int32_t(sw::get(word, sw::anti_permeate));
    p.reserved120 = 0;
    p.removeMorr = int32_t(sw::get(word, sw::rid_morr));
    p.errorExtention = int32_t(sw::get(word, sw::err_extension));
    p.textureRemove = int32_t(sw::get(word, sw::rid_grid));
    p.is_split = int32_t(sw::get(word, sw::split));
    p.crop_enable = custom_area_;
    // Millimetres to pixels by dpi / 25.4, truncated: 10 mm at 300 dpi is 118.1, so 118.
    p.crop_x = int32_t(dpi * area_tl_x_ / 25.4);
    p.crop_y = int32_t(dpi * area_tl_y_ / 25.4);
    // Subtracts before truncating. From 10 mm to 110 mm at 300 dpi is 1299.2 - 118.1 = 1181.1, so
    // 1181. A right edge left of the left edge gives a negative width, which the fallback below
    // catches.
    p.crop_width = int32_t(dpi * area_br_x_ / 25.4 - dpi * area_tl_x_ / 25.4);
    p.crop_height = int32_t(dpi * area_br_y_ / 25.4 - dpi * area_tl_y_ / 25.4);
    p.multi_output_type = int32_t(sw::get(word, sw::multiout_type));
    p.is_dark_sample = uint8_t(sw::get(word, sw::dark_sample));
    p.dogeardistabce = int32_t(dog_ear_size_);
    p.fadeback = uint8_t(sw::get(word, sw::erase_bkg));
    p.fadeback_range = int32_t(bkg_color_range_);
    p.isuoloadexceptionimage = double_feed_ != 0;
    p.fold_concatmode = fold_type_;
    p.HsvFilterType = 0;
    p.is_colorcast = color_correction_;
    p.blank_edge_width = int32_t(blank_edge_width_ / 25.4 * dpi);
    p.en_contaminationdetection = lens_dirty_check_;
    p.is_autodiscradblank_size = page == 4;
    // Levels start at 20 and rise in steps of 10: level 0 gives 20, level 3 gives 50.
    p.refuse_inflow_level = int32_t((sw::get(word, sw::permeate_level) + 2) * 10);
    p.maxsize_sanp_height = int32_t(maxsize_collect_height_);

    // An empty custom area falls back to the default page size.
    if (p.crop_height < 1 || p.crop_width < 1) {
        // One bad dimension replaces the whole rectangle, origin included, so a valid height is
        // not kept beside a default width. A fallback width of 210 mm at 200 dpi gives 1653
        // pixels.
        p.crop_height = int32_t(double(float(area_fallback_height_mm_) * dpi) / 25.4);
        p.crop_width = int32_t(double(float(area_fallback_width_mm_) * dpi) / 25.4);
        p.crop_x = p.crop_y = 0;
    }
    // Tests autodescrew as the settings word gave it; the fold case forces it on only afterwards,
    // but en_fold is tested here as well.
    if (p.en_fold || p.fillbackground || p.autodescrew || paper == sw::paper_match_original ||
        paper == sw::paper_max_size || paper == sw::paper_max_size_crop)
        p.is_dark_sample = 0;
    // Has to follow the assignments of is_fillhole and fillholeratio, which would otherwise
    // overwrite its result.
    fill_hole_ranges(p);
    p.filter = no_filter;
    // Folding excludes splitting and needs deskewing, whatever the settings word says.
    if (p.en_fold) {
        p.is_split = 0;
        p.autodescrew = 1;
    }

    const uint32_t filter_setting = sw::get(word, sw::filter);
    // The first matching branch wins: largest-size paper, then multi-output, then the colour mode.
    // A largest-size scan therefore gets none of the mode clean-ups below, even with multi-output
    // on.
    if (paper == sw::paper_max_size) {
        if (dynamic_correction_requested_) p.filter = map_filter(filter_setting);
    } else if (multiout_) {
        // Multi-output fixes the pixel type itself, 1 for type 3 and 2 for the others, so
        // automatic colour is turned off.
        p.automaticcolor = 0;
        p.pixtype = p.multi_output_type == 3 ? 1 : 2;
        p.removeMorr = p.errorExtention = p.textureRemove = 0;
        p.multi_output_red = p.hsvcorrect = p.fadeback = p.is_detachnoise = 0;
    } else if (mode == sw::color_mode_color) {
        p.errorExtention = 0;
        p.is_detachnoise = 0;
    } else if (mode == sw::color_mode_gray) {
        p.filter = map_filter(filter_setting);
        // An active filter raises the record to pixel type 2 although the mode is gray. Setting 1
        // maps to code 0, which differs from no_filter, so it counts as active.
        if (p.filter != no_filter) p.pixtype = 2;
        p.errorExtention = 0;
        p.is_colorcast = p.multi_output_red = p.hsvcorrect = p.fadeback = p.is_detachnoise = 0;
    } else if (mode == sw::color_mode_bw) {
        p.filter = map_filter(filter_setting);
        if (p.filter != no_filter) p.pixtype = 2;
        // Unlike the other modes here, black and white keeps errorExtention and is_detachnoise
        // from the settings word.
        p.multi_output_red = p.hsvcorrect = p.fadeback = 0;
        p.reserved120 = p.removeMorr = p.textureRemove = 0;
        p.is_colorcast = 0;
    } else if (mode == sw::color_mode_auto) {
        p.pixtype = 2;
        p.is_colorcast = 0;
        p.textureRemove = p.removeMorr = p.errorExtention = 0;
        p.multi_output_red = p.hsvcorrect = p.fadeback = p.is_detachnoise = 0;
    }

    // Runs after the mode branches, so it also clears the values that colour and gray had kept.
    if (dpi >= 500 || paper == sw::paper_max_size || paper == sw::paper_max_size_crop ||
        paper == sw::paper_trifold_test)
        p.removeMorr = p.textureRemove = 0;
    // Only the switch goes off; the rectangle computed above stays in the record.
    if (paper == sw::paper_match_original || paper == sw::paper_max_size ||
        paper == sw::paper_max_size_crop || paper == sw::paper_trifold_test)
        p.crop_enable = 0;

    // Automatic contrast wins over a custom gamma and clears custom_gamma_ in the scanner, which
    // outlasts this call. Both cases replace the gamma set above by 1.0. With neither active,
    // contrast and brightness stay as the caller supplied them.
    if (auto_contrast_) {
        custom_gamma_ = 0;
        p.gamma = 1.0f;
        p.contrast = 4.0f;
        p.brightness = 128.0f;
    } else if (custom_gamma_) {
        auto_contrast_ = 0;
        p.gamma = 1.0f;
        p.contrast = 4.0f;
        p.brightness = 128.0f;
    }

    if (page == 0 || page == 6) p.is_switchfrontback = 0;
    if (p.is_autotext) {
        p.is_backrotate180 = 0;
        p.imageRotateDegree = 0;
    }
    // Needs the final pixel type and must precede the next test, which reads multi_output_red: a
    // red output cleared here no longer turns automatic colour off.
    if (p.pixtype != 2) p.multi_output_red = p.hsvcorrect = 0;
    if (p.is_split || p.multi_output_red) p.automaticcolor = 0;

    // fill_pipeline_settings takes its resolution from this copy, so the copy has to be current
    // before that method runs.
    std::memcpy(&image_params_, &p, sizeof p);
    log_image_process_params(p);
    return 0;
}

// The macros build the log label from the field name, so renaming a field renames its log entry
// too. Fields logged under a nested name are written out by hand, because their label differs from
// the member name.
void lumo_scanner::log_image_process_params(const image_process_params& p) {
#define LOG_INT(field) driver_log(log_level::debug, "\tic." #field "=%d", int(p.field))
#define LOG_FLOAT(field) driver_log(log_level::debug, "\tic." #field "=%f", double(p.field))
    LOG_INT(papertype);
    LOG_INT(orientation);
    LOG_INT(en_sizecheck);
    LOG_FLOAT(imageRotateDegree);
    LOG_INT(is_duplex);
    LOG_INT(en_fold);
    LOG_INT(pixtype);
    LOG_INT(automaticcolor);
    LOG_FLOAT(resolution_dst);
    LOG_FLOAT(resolution_native);
    LOG_FLOAT(gamma);
    LOG_FLOAT(contrast);
    LOG_FLOAT(brightness);
    LOG_FLOAT(binary_threshold);
    LOG_INT(is_autocontrast);
    LOG_INT(is_autocrop);
    LOG_INT(is_autodiscradblank_normal);
    LOG_INT(discardblank_percent);
    LOG_INT(is_autodiscradblank_vince);
    LOG_INT(is_switchfrontback);
    LOG_INT(autodescrew);
    LOG_INT(multi_output_red);
    LOG_INT(hsvcorrect);
    LOG_INT(filter);
    LOG_INT(sharpen);
    LOG_INT(enhance_color);
    LOG_INT(fillbackground);
    LOG_INT(is_convex);
    LOG_INT(noise);
    LOG_INT(indent);
    LOG_INT(AutoCrop_threshold);
    LOG_INT(scannum);
    LOG_INT(is_backrotate180);
    LOG_INT(is_dogeardetection);
    driver_log(log_level::debug, "\tic.hardwarecaps.capturepixtype=%d", int(p.capturepixtype));
    driver_log(log_level::debug, "\tic.hardwarecaps.en_doublefeed=%d", int(p.en_doublefeed));
    driver_log(log_level::debug, "\tic.fillhole.is_fillhole=%d", int(p.is_fillhole));
    driver_log(log_level::debug, "\tic.fillhole.fillholeratio=%d", int(p.fillholeratio));
    driver_log(log_level::debug, "\tic.detachnoise.is_detachnoise=%d", int(p.is_detachnoise));
    driver_log(log_level::debug, "\tic.detachnoise.detachnoise=%d", int(p.detachnoise));
    LOG_INT(is_autotext);
    LOG_INT(isfillcolor);
    driver_log(log_level::debug, "\tic.detachnoise.refuseInflow=%d", int(p.refuseInflow));
    LOG_INT(removeMorr);
    LOG_INT(errorExtention);
    LOG_INT(textureRemove);
    LOG_INT(is_split);
    driver_log(log_level::debug, "\tic.cropRect.enable=%d", int(p.crop_enable));
    driver_log(log_level::debug, "\tic.cropRect.x=%d", int(p.crop_x));
    driver_log(log_level::debug, "\tic.cropRect.y=%d", int(p.crop_y));
    driver_log(log_level::debug, "\tic.cropRect.width=%d", int(p.crop_width));
    driver_log(log_level::debug, "\tic.cropRect.height=%d", int(p.crop_height));
    LOG_INT(multi_output_type);
    LOG_INT(is_dark_sample);
    LOG_INT(dogeardistabce);
    LOG_INT(fadeback);
    LOG_INT(fadeback_range);
    LOG_INT(isuoloadexceptionimage);
    LOG_INT(fillhole_top);
    LOG_INT(fillhole_bottom);
    LOG_INT(fillhole_left);
    LOG_INT(fillhole_right);
    LOG_INT(fold_concatmode);
    LOG_INT(HsvFilterType);
    LOG_INT(is_colorcast);
    LOG_INT(blank_edge_width);
    LOG_INT(en_contaminationdetection);
    LOG_INT(is_autodiscradblank_size);
    LOG_INT(refuse_inflow_level);
    LOG_INT(maxsize_sanp_height);
    LOG_INT(image_packaged_with_info);
#undef LOG_INT
#undef LOG_FLOAT
}

// Reads the resolution from image_params_, so fill_image_process_params must have run for the same
// settings first. The record is zeroed at the start, so fields not assigned below are 0.
void lumo_scanner::fill_pipeline_settings(pipeline_settings& s) {
    std::memset(&s, 0, sizeof s);
    const uint64_t word = image_prc_param_;
    const uint32_t mode = sw::get(word, sw::mode);
    const uint32_t paper = sw::get(word, sw::paper);
    const uint32_t multiout_type = sw::get(word, sw::multiout_type);
    const bool filter_set = sw::get(word, sw::filter) != 0;

    // The channel count when neither paper nor multi-output decides it. Gray with a filter gives 3
    // under max_size_rule_ and 1 without it; colour and auto give 3 in either case.
    const int32_t general = (filter_set && max_size_rule_) || mode == sw::color_mode_color ||
                                    mode == sw::color_mode_auto
                                ? 3
                                : 1;
    // The largest paper size decides first, but only under max_size_rule_. Multi-output type 3
    // gives one channel while multi-output is on; with it off, the type is ignored and the general
    // count applies.
    int32_t channels;
    if (paper == sw::paper_max_size && max_size_rule_)
        channels = mode > sw::color_mode_gray ? 3 : 1;
    else if (multiout_type == 3)
        channels = multiout_ ? 1 : general;
    else if (multiout_)
        channels = 3;
    else
        channels = general;

    s.resolution = int32_t(image_params_.resolution_dst);
    s.eight = 8;
    s.channels = channels;
    // Auto mode is passed on as colour, which agrees with its three channels in the general case.
    s.color_mode = int32_t(mode == sw::color_mode_auto ? sw::color_mode_color : mode);
    s.paper = int32_t(paper);
    s.page = int32_t(sw::get(word, sw::page));
    s.black_white = mode == sw::color_mode_bw;
    s.original_image = original_image_;
    s.multiout = multiout_;
    s.threshold = threshold_;
    s.quality_first = quality_first_ != 0;
    s.distortion_test = distortion_test_;
    s.zero = 0;
    s.one = 1.0f;
    s.io_150_value = io_150_value_;
    s.shadow_correction = shadow_correction_ != 0;
    s.discard_blank = page_discards_blank_ || discard_blank_;
    s.source_not_adf = source_text_ != "ADF";
    s.auto_contrast = auto_contrast_;
    s.auto_threshold = auto_threshold_;
    // The line removal setting takes effect in black and white only; other modes get 0 even if it
    // is set.
    s.remove_line = mode == sw::color_mode_bw ? remove_line_ : 0;
    s.bkg_fill_color = bkg_fill_color_mode_;
    s.bkg_fill_red = bkg_fill_red_;
    s.bkg_fill_green = bkg_fill_green_;
    s.bkg_fill_blue = bkg_fill_blue_;
    // A correction run works on the whole sheet.
    s.sides_one_by_one = pipeline_calls_->next_side && pipeline_calls_->has_next_side &&
                         !dynamic_correction_requested_;
}

}  // namespace qarn
