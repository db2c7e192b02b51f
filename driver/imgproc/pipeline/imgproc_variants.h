// The family variants of the pipeline: they differ in their step order and, for the ZYNQ
// family, in the correction and frame handling.
#pragma once

#include "imgproc/pipeline/imgproc.h"

namespace qarn {

// Command-block family (T61, T72).
struct imgproc_dsp : imgproc {
    using imgproc::imgproc;
    void init_step_order() override;
    bool sides_alone() const override;
};

// The t81 family (T81, T82): both sides of a sheet side by side in one JPEG image.
struct imgproc_t81 : imgproc {
    using imgproc::imgproc;
    bool sides_alone() const override;
    bool sheet_side_by_side() const override { return true; }
    uint32_t split_original(void* distortion, uint32_t* size, int position) override;
};

// Register-protocol family (T63, T74, T94).
struct imgproc_t74 : imgproc {
    using imgproc::imgproc;
    void init_step_order() override;
};

// ZYNQ family (T86, T88, T96): planar raw rows, per-column correction tables, distortion and
// moire scaling, linked frames cut in two (zynq_variant.cpp).
struct imgproc_t86 : imgproc {
    imgproc_t86(product_type type, bool advanced_cpu);
    void init_step_order() override;
    uint32_t load_correction(void* distortion, uint32_t* size, int position) override;
    // The distortion and moire scaling (order 5).
    uint32_t stretch_height(void* distortion, uint32_t* size, int position) override;
    uint32_t center_cut(void* distortion, uint32_t* size, int position) override;
    // A packet in memory becomes the working image where it lies: its bytes are rearranged in
    // place and the image shares its memory block. One in a file is copied.
    uint32_t load_buffer(tiny_buffer& packet) override;
    // Selects the correction entry of the scan's resolution class and colour.
    uint32_t decode() override;
    uint32_t correct_pair(cv::Mat& out, cv::Mat& first, cv::Mat& second,
                          const void* target) override;

    int32_t selected_dpi_class() const { return selected_dpi_class_; }
    int32_t selected_color() const { return selected_color_; }
    uint32_t selected_flags() const { return correction_flags_; }
    const cv::Mat& correction_image(int i) const { return correction_images_[i]; }

private:
    // Logs the first colour-cast entry of the scan's class that lacks one of its tables.
    void report_missing_colour_cast_tables() const;

    int32_t selected_dpi_class_ = -1;
    int32_t selected_color_ = -1;
    uint32_t packet_width_ = 0;
    uint32_t packet_lines_ = 0;
    uint32_t packet_color_type_ = 0;
    uint32_t packet_link_flag_ = 0;
    product_type zynq_product_;
};

}  // namespace qarn
