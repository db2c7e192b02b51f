#include "imgproc/pipeline/imgproc_variants.h"

namespace qarn {

namespace {

const std::pair<int32_t, step_op> t74_order[] = {
    {15, step_op::get_distortion_value}, {16, step_op::resize_quality},
    {18, step_op::fade_background},      {22, step_op::custom_gamma},
    {34, step_op::multi_out_red},        {35, step_op::split_image},
    {36, step_op::auto_color},           {38, step_op::remove_line},
    {39, step_op::text_direction},       {40, step_op::multi_out},
};

}  // namespace

void imgproc_dsp::init_step_order() {
    imgproc::init_step_order();
    for (int32_t order : {1, 5, 6, 8, 26, 37}) remove_step(order);
}

void imgproc_t74::init_step_order() {
    step_order_.clear();
    for (const auto& entry : t74_order) add_step(entry.first, entry.second);
}

imgproc_t86::imgproc_t86(product_type type, bool advanced_cpu)
    : imgproc(type, advanced_cpu), zynq_product_(type) {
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
    p->init_step_order();
    return p;
}

}  // namespace qarn
