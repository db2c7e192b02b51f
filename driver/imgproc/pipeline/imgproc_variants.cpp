/*
 * Builds the pipeline object for a product type and settles which steps it runs, each filed under
 * an order number. make_imgproc picks the class and then calls its init_step_order, so the object
 * leaves with its step list filled. Two variants also answer whether the sides of a duplex sheet
 * may go through the steps one after the other; decode asks this before it holds a later side
 * back.
 */
#include "imgproc/pipeline/imgproc_variants.h"

namespace qarn {

namespace {

// The whole step list of imgproc_t74, not a set of additions: its init_step_order clears the list
// and adds just these entries.
const std::pair<int32_t, step_op> t74_order[] = {
    {15, step_op::get_distortion_value}, {16, step_op::resize_quality},
    {18, step_op::fade_background},      {22, step_op::custom_gamma},
    {34, step_op::multi_out_red},        {35, step_op::split_image},
    {36, step_op::auto_color},           {38, step_op::remove_line},
    {39, step_op::text_direction},       {40, step_op::multi_out},
};

// No step that runs under these settings compares, swaps, joins or drops the sides; the checks
// that refuse a sheet, the debug dumps and the measurements see the whole sheet, as before.
bool sides_stay_apart(const image_process_params& p, const pipeline_settings& s,
                      uint32_t dump_flags) {
    const bool fills_holes =
        p.fillhole_top > 0 || p.fillhole_bottom > 0 || p.fillhole_left > 0 || p.fillhole_right > 0;
    const bool rotates = !p.is_autotext && (p.imageRotateDegree != 0 || p.is_backrotate180);
    return p.is_duplex && !p.is_switchfrontback && !fills_holes && !rotates && !p.en_fold &&
           !p.is_split && !p.multi_output_red && !p.automaticcolor && !p.en_sizecheck &&
           !s.multiout && !s.discard_blank && !s.distortion_test && s.sides_one_by_one &&
           dump_flags == 0;
}

}  // namespace

void imgproc_dsp::init_step_order() {
    imgproc::init_step_order();
    // The base call has to come first, since these orders are taken out of the list it builds.
    for (int32_t order : {1, 5, 6, 8, 26, 37}) remove_step(order);
}

bool imgproc_dsp::sides_alone() const { return sides_stay_apart(params_, settings_, dump_flags_); }

// The steps before the split see the sheet whole: they must be idle.
bool imgproc_t81::sides_alone() const {
    return sides_stay_apart(params_, settings_, dump_flags_) && !params_.is_colorcast &&
           !params_.is_dogeardetection && !settings_.zero;
}

uint32_t imgproc_t81::split_original(void* distortion, uint32_t* size, int position) {
    // When decode_sides_apart has cut the sheet, images_ holds one side and the other waits in
    // held_sides_; splitting here would cut that single side in two.
    if (sides_split_) return imgproc_status::ok;
    return imgproc::split_original(distortion, size, position);
}

void imgproc_t74::init_step_order() {
    step_order_.clear();
    for (const auto& entry : t74_order) add_step(entry.first, entry.second);
}

imgproc_t86::imgproc_t86(product_type type, bool advanced_cpu)
    : imgproc(type, advanced_cpu), zynq_product_(type) {
    // T96 alone gets its own lookup values; T86 and T88 keep the ones they were built with.
    if (type == product_type::T96) {
        lookup_gamma_ = 1.7f;
        lookup_offset_ = 5;
    }
}

void imgproc_t86::init_step_order() {
    imgproc::init_step_order();
    add_step(1, step_op::lens_dirty_detection);
    add_step(2, step_op::load_correction);
    add_step(3, step_op::center_cut);
}

std::unique_ptr<imgproc> make_imgproc(product_type type, bool advanced_cpu) {
    std::unique_ptr<imgproc> p;
    switch (type) {
        case product_type::T61:
        case product_type::T72:
            p.reset(new imgproc_dsp(type, advanced_cpu));
            break;
        case product_type::T81:
        case product_type::T82:
            p.reset(new imgproc_t81(type, advanced_cpu));
            break;
        case product_type::T63:
        case product_type::T74:
        case product_type::T94:
            p.reset(new imgproc_t74(type, advanced_cpu));
            break;
        case product_type::T86:
        case product_type::T88:
        case product_type::T96:
            p.reset(new imgproc_t86(type, advanced_cpu));
            break;
        default:
            p.reset(new imgproc(type, advanced_cpu));
            break;
    }
    // Called here and not in a constructor: a virtual call made while the base is being built
    // would reach the base version and leave out the variant's steps.
    p->init_step_order();
    return p;
}

}  // namespace qarn
