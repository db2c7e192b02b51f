/*
 * Runs one step object over the pipeline's working images, telling it whether the scan is duplex,
 * and turns the outcome into a status.
 */
#include "imgproc/pipeline/step_pattern.h"

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"

namespace qarn {

uint32_t run_listed(imgproc& pipeline, CImageApply& step, const char* name, const char* tag,
                    int position, bool log_start) {
    // With log_start false just this line is left out; the finish is still logged.
    if (log_start) driver_log(log_level::info, "Start algorithm -- %s.", name);
    step.apply_sides(pipeline.images(), pipeline.params().is_duplex != 0);
    if (pipeline.images().empty()) {
        driver_log(log_level::info, "Finish algorithm -- %s, empty.", name);
        return SCANNER_ERR_NO_DATA;
    }
    pipeline.dump_step(tag, position);
    driver_log(log_level::info, "Finish algorithm -- %s.", name);
    return imgproc_status::ok;
}

}  // namespace qarn
