// The table of the pipeline linked into the driver.
#include "imgproc/pipeline_api.h"

namespace qarn {

// Gives the driver one constant table of entry points, through which the scanner creates and
// resets its pipeline.
const pipeline_calls& linked_pipeline_calls() {
    // Filled by position: the order must match the members of pipeline_calls, or a call reaches
    // the wrong function. Built once, at the first call, and valid until the program ends.
    static const pipeline_calls calls = {
        create_imgproc,
        imgproc_free,
        imgproc_reset,
        imgproc_set_dump_info,
        imgproc_set_option_map,
        imgproc_set_params,
        imgproc_set_callback,
        imgproc_set_gamma_table,
        imgproc_load_buffer,
        imgproc_set_images,
        imgproc_decode,
        imgproc_skip_top_lines,
        imgproc_process,
        imgproc_finish,
        imgproc_get_final_image,
        imgproc_dump_images,
        imgproc_gray_to_mono,
        imgproc_dynamic_correct_a,
        imgproc_init_text_direction,
        imgproc_destroy_ocr,
        imgproc_set_tone_limits,
        imgproc_correct_pair,
        imgproc_take_final_image,
        imgproc_next_side,
        imgproc_has_next_side,
    };
    return calls;
}

}  // namespace qarn
