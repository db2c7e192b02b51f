// Entry points of flat-field correction and correction archives. The correction itself is not
// part of this build yet: a correction run is refused with a log line and an archive gives no
// entries.
#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"

namespace qarn {

uint32_t imgproc_dynamic_correct_a(imgproc*, const std::string& folder,
                                   std::vector<std::string>& files,
                                   std::vector<std::string>& archives) {
    files.clear();
    archives.clear();
    driver_log(log_level::warning, "Dynamic correction into %s is not available in this build.",
               folder.c_str());
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

std::vector<std::vector<uint8_t>> read_zip_entries(const uint8_t*, uint64_t) {
    driver_log(log_level::warning, "Correction archives are not readable in this build.");
    return {};
}

}  // namespace qarn
