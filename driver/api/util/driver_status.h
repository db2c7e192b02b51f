// The status codes the driver's utilities return, under short names (values from the
// driver's status table).
#pragma once

#include <cstdint>

#include "QarnScannerQd.h"

namespace qarn {

namespace drv_status {

constexpr uint32_t ok = 0;
constexpr uint32_t bad_file = 9;        // C library EBADF: a damaged settings override file
constexpr uint32_t walk_stopped = 105;  // the folder walk's callback asked to stop
constexpr uint32_t invalid_parameter = SCANNER_ERR_INVALID_PARAMETER;
constexpr uint32_t insufficient_memory = SCANNER_ERR_INSUFFICIENT_MEMORY;
constexpr uint32_t no_data = SCANNER_ERR_NO_DATA;
constexpr uint32_t out_of_range = SCANNER_ERR_OUT_OF_RANGE;
constexpr uint32_t open_file_failed = SCANNER_ERR_OPEN_FILE_FAILED;
constexpr uint32_t unlisted = 286;  // no symbolic name; carries a custom text

}  // namespace drv_status

}  // namespace qarn
