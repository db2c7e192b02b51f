// The one map from the scanner layer's status codes to TWAIN condition codes.
#ifndef QARN_TWAINDS_CONDITIONS_H
#define QARN_TWAINDS_CONDITIONS_H

#include <qarn_twain/twain.h>

#include <cstdint>

namespace qarn::twain {

// A non-zero status never maps to Success: one that would is Bummer.
TW_UINT16 scanner_error_to_condition(std::int32_t status);

// The condition of a Failure the scanner layer's status explains: a scan that ended without the
// image asked for and without an error found no paper; never Success.
TW_UINT16 failure_condition(std::int32_t status);

// Scanner statuses the source looks at.
enum : std::int32_t {
    scanner_err_user_canceled = 257,
    scanner_err_device_not_found = 0xDE00,
    scanner_err_device_no_paper = 0xDE07,
};

}  // namespace qarn::twain

#endif
