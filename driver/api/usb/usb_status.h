// The driver status codes the USB layer answers with, and the mapping of transport results to
// them.
#pragma once

#include "QarnScannerQd.h"

namespace qarn {
namespace usb {

enum usb_status : int {
    USB_STATUS_OK = 0,
    USB_STATUS_INVALID_PARAMETER = SCANNER_ERR_INVALID_PARAMETER,
    USB_STATUS_INSUFFICIENT_MEMORY = SCANNER_ERR_INSUFFICIENT_MEMORY,
    USB_STATUS_ACCESS_DENIED = SCANNER_ERR_ACCESS_DENIED,
    USB_STATUS_NOT_START = SCANNER_ERR_NOT_START,
    USB_STATUS_IO = SCANNER_ERR_IO,
    USB_STATUS_TIMEOUT = SCANNER_ERR_TIMEOUT,
    USB_STATUS_OPENED_BY_OTHER = SCANNER_ERR_OPENED_BY_OTHER_PROCESS,
    USB_STATUS_USB_INIT_FAILED = SCANNER_ERR_USB_INIT_FAILED,
    USB_STATUS_REGISTER_PNP_FAILED = SCANNER_ERR_USB_REGISTER_PNP_FAILED,
    USB_STATUS_CLAIM_INTERFACE_FAILED = SCANNER_ERR_USB_CLAIM_INTERFACE_FAILED,
    USB_STATUS_DEVICE_NOT_FOUND = SCANNER_ERR_DEVICE_NOT_FOUND,
    USB_STATUS_DEVICE_NOT_SUPPORT = SCANNER_ERR_DEVICE_NOT_SUPPORT,
    USB_STATUS_DEVICE_BUSY = SCANNER_ERR_DEVICE_BUSY,
};

// Transport result (LIBUSB_*) to driver status.
int usb_error_to_status(int transport_result);

inline const char* usb_status_name(int status) { return lumo_scanner_err_name(status); }
inline const char* usb_status_description(int status) {
    return lumo_scanner_err_description(status);
}

}  // namespace usb
}  // namespace qarn
