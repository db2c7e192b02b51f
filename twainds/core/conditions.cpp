#include "conditions.h"

#include <iterator>

namespace qarn::twain {

namespace {

struct condition_row {
    std::int32_t status;
    TW_UINT16 condition;
};

// Statuses with a condition of their own (SANE statuses, then the driver's).
constexpr condition_row k_conditions[] = {
    {0, TWCC_SUCCESS},
    {1, TWCC_BADPROTOCOL},           // SANE_STATUS_UNSUPPORTED
    {0xDE01, TWCC_BADPROTOCOL},      // SCANNER_ERR_DEVICE_NOT_SUPPORT
    {4, TWCC_BADVALUE},              // SANE_STATUS_INVAL
    {256, TWCC_BADVALUE},            // SCANNER_ERR_INVALID_PARAMETER
    {6, TWCC_PAPERJAM},              // SANE_STATUS_JAMMED
    {0xDE08, TWCC_PAPERJAM},         // SCANNER_ERR_DEVICE_FEEDING_PAPER
    {0xDE0A, TWCC_PAPERJAM},         // SCANNER_ERR_DEVICE_PAPER_JAMMED
    {7, TWCC_NOMEDIA},               // SANE_STATUS_NO_DOCS
    {0xDE07, TWCC_NOMEDIA},          // SCANNER_ERR_DEVICE_NO_PAPER
    {9, TWCC_OPERATIONERROR},        // SANE_STATUS_IO_ERROR
    {269, TWCC_OPERATIONERROR},      // SCANNER_ERR_IO
    {10, TWCC_LOWMEMORY},            // SANE_STATUS_NO_MEM
    {258, TWCC_LOWMEMORY},           // SCANNER_ERR_INSUFFICIENT_MEMORY
    {11, TWCC_DENIED},               // SANE_STATUS_ACCESS_DENIED
    {259, TWCC_DENIED},              // SCANNER_ERR_ACCESS_DENIED
    {268, TWCC_BADCAP},              // SCANNER_ERR_OUT_OF_RANGE
    {271, TWCC_FILENOTFOUND},        // SCANNER_ERR_OPEN_FILE_FAILED
    {273, TWCC_FILEWRITEERROR},      // SCANNER_ERR_WRITE_FILE_FAILED
    {275, TWCC_MAXCONNECTIONS},      // SCANNER_ERR_OPENED_BY_OTHER_PROCESS
    {0xDE00, TWCC_NODS},             // SCANNER_ERR_DEVICE_NOT_FOUND
    {0xDE09, TWCC_PAPERDOUBLEFEED},  // SCANNER_ERR_DEVICE_DOUBLE_FEEDING
    {0xDE0E, TWCC_DAMAGEDCORNER},    // SCANNER_ERR_DEVICE_DOGEAR
};

}  // namespace

TW_UINT16 scanner_error_to_condition(std::int32_t status) {
    for (const condition_row& row : k_conditions)
        if (row.status == status) return row.condition;
    // Other statuses below the USB failures are the driver's own, moved into the custom range;
    // from there up they keep their low 16 bits.
    std::uint32_t bits = static_cast<std::uint32_t>(status);
    TW_UINT16 condition = status < 0x5B00 ? static_cast<TW_UINT16>(bits + 0x8000)
                                          : static_cast<TW_UINT16>(bits & 0xFFFF);
    // A failure must never read as success to the application.
    return condition == TWCC_SUCCESS ? TWCC_BUMMER : condition;
}

TW_UINT16 failure_condition(std::int32_t status) {
    return scanner_error_to_condition(status == 0 ? scanner_err_device_no_paper : status);
}

}  // namespace qarn::twain
