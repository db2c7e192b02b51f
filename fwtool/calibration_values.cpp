/*
 * Turns raw calibration data into checked values: a status becomes a scan end, a byte record a
 * distortion count and typed text a float. The functions share no state and report unusable input
 * by an enum value or a false flag, which callers test before they use a factor.
 */
#include "calibration_values.h"

#include <cmath>
#include <cstring>

namespace qarn::fwtool {

namespace {
constexpr uint32_t kStatusDeviceNotFound = 0xDE00;
constexpr uint32_t kStatusStopped = 0xDE05;
constexpr uint32_t kStatusFlatFieldDone = 0xDE15;
constexpr double kMaxMeasure = 9999;
}  // namespace

ScanEnd scanEndOf(uint32_t status) {
    if (status == 0 || status == kStatusStopped) return ScanEnd::Finished;
    if (status == kStatusFlatFieldDone) return ScanEnd::FlatFieldFinished;
    if (status == kStatusDeviceNotFound) return ScanEnd::DeviceGone;
    return ScanEnd::Failed;
}

DistortionCount distortionCountOf(const DistortionRecord& record) {
    double values[3];
    // A byte array has no alignment fit for double, so the values are copied out; 24 of the 60
    // bytes are read.
    std::memcpy(values, record.data(), sizeof values);
    const auto measure = [](double v) { return std::isfinite(v) && v >= 0 && v <= kMaxMeasure; };
    DistortionCount count;
    count.ok = measure(values[0]) && measure(values[1]) && values[1] > 0 &&
               std::isfinite(values[2]) && values[2] >= 0;
    if (count.ok) count.factor = values[2];
    return count;
}

bool parseDistortionFactor(const QString& text, DistortionFactor& factor) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return false;
    // Checked again after narrowing: 1e39 is finite as a double but infinite as a float, and 1e-60
    // becomes 0.
    const auto narrow = DistortionFactor(value);
    if (!std::isfinite(narrow) || narrow <= 0) return false;
    factor = narrow;
    return true;
}

QString formatDistortionFactor(double factor) { return QString::number(factor, 'f', 4); }

}  // namespace qarn::fwtool
