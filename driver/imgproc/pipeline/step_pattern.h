// The usual pattern of a pipeline step: run the step object's list form over the working
// images, report an emptied list (266), else dump under the step's tag.
#pragma once

#include <cstdint>

#include "imgproc/pipeline/imgproc.h"
#include "imgproc/steps/image_apply.h"

namespace qarn {

uint32_t run_listed(imgproc& pipeline, CImageApply& step, const char* name, const char* tag,
                    int position, bool log_start = true);

}  // namespace qarn
