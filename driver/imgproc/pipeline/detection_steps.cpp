// The pipeline's detection steps: lens dirt, dog-ears and the paper size check, which end the
// scan with a device-style status when they find something, and the distortion measurement of
// a test-chart sheet. Each looks at the working images without changing them.
#include <cstring>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/steps/distortion_measurement.h"
#include "imgproc/steps/dogear_detection.h"
#include "imgproc/steps/lens_dirty.h"
#include "imgproc/steps/size_detection.h"

namespace qarn {

namespace {

// Device paper code of the settings block → paper id of the size check.
struct paper_size_id {
    int32_t device_code;
    int32_t size_id;
};
// Codes 0 to 22 each appear once, so the order of the entries does not matter. Several codes may
// share an id: 10 and 15 both give 2, 1 and 8 both give 1.
const paper_size_id size_ids[] = {
    {0, 0},   {7, 0},   {1, 1},   {10, 2},  {8, 1},   {15, 2},  {2, 3},   {11, 4},
    {3, 5},   {12, 6},  {4, 7},   {5, 8},   {13, 9},  {6, 10},  {14, 11}, {9, 14},
    {16, 15}, {17, 12}, {18, 13}, {19, 18}, {21, 19}, {20, 17}, {22, 16},
};

// Linear search from the front. A second entry for the same device code would never be reached.
int32_t size_id_of(int32_t device_code) {
    for (const paper_size_id& p : size_ids)
        if (p.device_code == device_code) return p.size_id;
    // A code outside the table gets id 0, the same id that codes 0 and 7 have in it.
    return 0;
}

// Decides only whether a check's outcome is also sent through notify(). The status a step returns
// is the same for all products.
bool notifies_checks(product_type type) {
    return is_zynq_product(type) || type == product_type::T87;
}

// The scanner core's distortion record: frame width, frame height and distortion value (f64
// each), then the shaking and the failure flag; the steps' column list stays here.
constexpr uint32_t distortion_record_size = 56;
// The three doubles fill bytes 0 to 23, so the flags follow at 24 and 25. Bytes 26 to 55 are not
// written and keep what the caller had there.
constexpr size_t record_shaking_at = 24, record_failed_at = 25;

// `size` works both ways: the room in bytes on entry, 56 after success. When it returns false,
// neither the record nor the size has been touched.
bool write_distortion_record(const distortion_result& result, void* record, uint32_t* size) {
    if (!record || !size || *size < distortion_record_size) return false;
    auto* bytes = static_cast<uint8_t*>(record);
    const double values[3] = {result.frame_width, result.frame_height, result.distortion_value};
    // Copying bytes puts no alignment demand on the caller's record, which a store through a
    // double pointer would.
    std::memcpy(bytes, values, sizeof values);
    bytes[record_shaking_at] = result.is_shaking;
    bytes[record_failed_at] = result.is_failed;
    *size = distortion_record_size;
    return true;
}

}  // namespace

// Compares the first and last row of each image. Switched off, the step returns before any log
// line, notification or dump.
uint32_t imgproc::lens_dirty_detection(void*, uint32_t*, int position) {
    if (!params_.en_contaminationdetection) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Lens dirty detection.");
    uint32_t status = imgproc_status::ok;
    for (const cv::Mat& image : images_) {
        // An empty image has no row 0, so row() would throw on it.
        if (image.empty()) continue;
        // An image of one row supplies the same row as both first and last.
        const cv::Mat first = image.row(0).clone(), last = image.row(image.rows - 1).clone();
        // The length counts bytes, not pixels: 2000 columns with 3 channels give 6000.
        const size_t length = size_t(image.cols) * size_t(image.channels());
        if (check_lens_dirty_rows(first.data, last.data, length, 60, 40, 8) != lens_clean) {
            driver_log(log_level::info, "Start algorithm -- Lens dirty detection, detected.");
            // The first dirty image decides and later ones are not looked at. Leaving by break
            // rather than return keeps the notification and the dump below on the path.
            status = SCANNER_ERR_DEVICE_LENS_DIRTY;
            break;
        }
    }
    // Sent for a passed check as well, with the ok status.
    if (notifies_checks(product_)) notify("is-lens-dirty", status);
    dump_step("dirty_detection", position);
    if (status == imgproc_status::ok)
        driver_log(log_level::info, "Start algorithm -- Lens dirty detection, not detected.");
    return status;
}

// Same frame as the lens check: the first finding stops the loop, then notification and dump run
// whatever the outcome.
uint32_t imgproc::dogear_detection(void*, uint32_t*, int position) {
    if (!params_.is_dogeardetection) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Dogear detection.");
    // One step object serves the whole sheet. Its result() is read straight after each apply(),
    // before the next image goes in.
    CImageApplyDogEarDetection step(params_.AutoCrop_threshold, 1, 1, params_.dogeardistabce,
                                    params_.dogeardistabce);
    uint32_t status = imgproc_status::ok;
    for (size_t i = 0; i < images_.size(); ++i) {
        step.apply(images_[i], int(i));
        if (step.result() != 0) {
            driver_log(log_level::warning, "Detected dogear at %d paper, result is %d", int(i),
                       step.result());
            status = SCANNER_ERR_DEVICE_DOGEAR;
            break;
        }
    }
    if (notifies_checks(product_)) notify("is-check-dog-ear", status);
    dump_step("dogear", position);
    driver_log(log_level::info, "Finish algorithm -- Dogear detection.");
    return status;
}

uint32_t imgproc::size_detection(void*, uint32_t*, int position) {
    if (!params_.en_sizecheck) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Size detection.");
    // The size check works with the native resolution, while the distortion measurement below
    // takes the destination resolution.
    CImageApplySizeDetection step(size_id_of(settings_.paper), 70,
                                  int32_t(params_.resolution_native));
    uint32_t status = imgproc_status::ok;
    for (const cv::Mat& image : images_) {
        // Only a return value of exactly 1 counts as a finding; any other value lets the image
        // pass.
        if (step.apply(image) == 1) {
            driver_log(log_level::info, "Finish algorithm -- Size detection, detected.");
            status = SCANNER_ERR_DEVICE_SIZE_CHECK;
            break;
        }
    }
    if (notifies_checks(product_)) notify("is-size-check", status);
    if (status == imgproc_status::ok)
        driver_log(log_level::info, "Finish algorithm -- Size detection, not detected.");
    dump_step("size_detection", position);
    return status;
}

// Unlike the three checks, this step uses the caller's buffer and size, and sends no notification.
uint32_t imgproc::get_distortion_value(void* distortion, uint32_t* size, int position) {
    if (!settings_.distortion_test) return imgproc_status::ok;
    driver_log(log_level::info, "Start algorithm -- Get distortion value.");
    // Tested before images_.front() is used below, which needs at least one image.
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    distortion_result result;
    // Two or more images are measured together as a list. A single image goes through the mark
    // search alone, which is given no resolution.
    if (images_.size() >= 2)
        measure_distortion(images_, result, int(params_.resolution_dst));
    else
        find_chart_marks(images_.front(), result, true);
    // A missing or short buffer costs only the record: the step logs it and still ends with the
    // same status.
    if (!write_distortion_record(result, distortion, size))
        driver_log(log_level::warning,
                   "No distortion record of %u bytes to receive the measurement.",
                   unsigned(distortion_record_size));
    dump_step("get_distortion_value", position);
    driver_log(log_level::info, "Finish algorithm -- Get distortion value.");
    // The measurement ends the walk; the images stay as they are.
    return imgproc_status::stopped_keep_images;
}

}  // namespace qarn
