// The tool's own settings, kept in section [fwtool] of the shared config.ini: the products that
// take no calibration and how long a calibration may run without its end event.
#ifndef QARN_FWTOOL_TOOL_SETTINGS_H
#define QARN_FWTOOL_TOOL_SETTINGS_H

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qarn::fwtool {

// The product ids of the scanner line that answer no calibration command (the t72 line's model
// codes of the device table), as lower-case hexadecimal texts joined by ",".
QString defaultNoCalibrationProducts();

// [fwtool] noCalibrationProducts: lower-case hexadecimal product ids separated by "," (blanks
// ignored); the default above when the key is missing.
QStringList noCalibrationProducts();

// True when a device of this device code (io control 0xC0DE153) may be calibrated: a code
// below 0x10000 names no product; otherwise its upper 16 bits, in lower-case hexadecimal, must
// not be one of `products`.
bool calibrationAllowed(uint32_t deviceCode, const QStringList& products);

// [fwtool] calibrationTimeout: seconds a flat-field correction or a distortion count may run
// without its end event; the default when the key is missing, not a number or not positive.
constexpr int kDefaultCalibrationTimeoutSeconds = 300;
int calibrationTimeoutSeconds();

}  // namespace qarn::fwtool

#endif
