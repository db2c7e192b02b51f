// The pipeline's entry points of flat-field correction and correction archives.
#include "QarnScannerQd.h"
#include "imgproc/pipeline/correction_archive.h"
#include "imgproc/pipeline/correction_runs.h"
#include "imgproc/pipeline/imgproc.h"

namespace qarn {

// A null pipeline gives the same code as one without images, so the return value does not tell the
// two apart; otherwise the run's result passes through unchanged.
uint32_t imgproc_dynamic_correct_a(imgproc* pipeline, const std::string& folder,
                                   std::vector<std::string>& files,
                                   std::vector<std::string>& archives) {
    if (!pipeline) return SCANNER_ERR_NO_DATA;
    return dynamic_correct_images(*pipeline, folder, files, archives);
}

uint32_t imgproc_dynamic_correct_b(imgproc* pipeline, const std::string& folder,
                                   std::vector<std::string>& files) {
    if (!pipeline) return SCANNER_ERR_NO_DATA;
    return dynamic_correct_images_b(*pipeline, folder, files);
}

// The pipeline argument is not used and may be null. Null or zero-length data gives an empty image
// before any archive is opened.
cv::Mat imgproc_unzip_correction_image(imgproc*, const uint8_t* data, uint64_t size) {
    if (!data || size == 0) return {};
    return unzip_single_file(data, size_t(size));
}

}  // namespace qarn
