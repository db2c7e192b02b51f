// What the calibration commands exchange with the device: the end of a scan by its status, the
// distortion-count result record and the distortion factors the tool sends.
#ifndef QARN_FWTOOL_CALIBRATION_VALUES_H
#define QARN_FWTOOL_CALIBRATION_VALUES_H

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qarn::fwtool {

// How a scan ended, by the driver's status in the end-of-scan event (the event's text is in the
// driver's language and only shown).
enum class ScanEnd {
    Finished,           // 0, or 0xDE05: the device stopped after the last sheet
    FlatFieldFinished,  // 0xDE15: the automatic flat-field correction is done
    DeviceGone,         // 0xDE00: the device went away during the scan
    Failed,             // any other status
};
ScanEnd scanEndOf(uint32_t status);

// The distortion-count result (io control 0xC0DE139): seven 64-bit floats, then a signed 32-bit
// integer. The device fills it only when a measurement exists.
constexpr size_t kDistortionRecordBytes = 60;
using DistortionRecord = std::array<unsigned char, kDistortionRecordBytes>;

struct DistortionCount {
    bool ok = false;
    double factor = 0;
};
// Measured width and height (the first two floats) must lie within 0 to 9999, the height above
// 0 (a record left as it was holds no measurement); the factor (the third) must not be negative.
DistortionCount distortionCountOf(const DistortionRecord& record);

// The factor the device stores, as the driver takes it (io controls 0xC0DE13A and 0xC0DE13B).
using DistortionFactor = float;
// A factor typed by the technician: a finite number above 0; false for anything else.
bool parseDistortionFactor(const QString& text, DistortionFactor& factor);
// Four decimals, as the tool shows factors.
QString formatDistortionFactor(double factor);

}  // namespace qarn::fwtool

#endif
