// libFuzzer target: a level file as a device archive or a correction folder holds it, parsed
// and, when it parses, built into the finished table with and without white balance.
#include <cstddef>
#include <cstdint>

#include "imgproc/pipeline/correction_levels.h"
#include "imgproc/pipeline/correction_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qarn::correction_levels levels;
    qarn::curve_points points;
    if (!qarn::decode_level_file(data, size, levels, points)) return 0;
    (void)qarn::finished_table(levels, points, {0, 0, 0});
    (void)qarn::finished_table(levels, points, {239, 235, 233});
    return 0;
}
