// Driver status codes the USB layer answers with, and the mapping of transport results to them.
#pragma once

namespace qarn {
namespace usb {

enum usb_status : int {
    USB_STATUS_OK = 0,
    USB_STATUS_INVALID_PARAMETER = 256,     // SCANNER_ERR_INVALID_PARAMETER
    USB_STATUS_INSUFFICIENT_MEMORY = 258,   // SCANNER_ERR_INSUFFICIENT_MEMORY
    USB_STATUS_ACCESS_DENIED = 259,         // SCANNER_ERR_ACCESS_DENIED
    USB_STATUS_NOT_START = 264,             // SCANNER_ERR_NOT_START
    USB_STATUS_IO = 269,                    // SCANNER_ERR_IO
    USB_STATUS_TIMEOUT = 270,               // SCANNER_ERR_TIMEOUT
    USB_STATUS_OPENED_BY_OTHER = 275,       // SCANNER_ERR_OPENED_BY_OTHER_PROCESS
    USB_STATUS_USB_INIT_FAILED = 0x5B00,    // SCANNER_ERR_USB_INIT_FAILED
    USB_STATUS_REGISTER_PNP_FAILED = 0x5B01,  // SCANNER_ERR_USB_REGISTER_PNP_FAILED
    USB_STATUS_DEVICE_NOT_FOUND = 0xDE00,   // SCANNER_ERR_DEVICE_NOT_FOUND
    USB_STATUS_DEVICE_NOT_SUPPORT = 0xDE01,  // SCANNER_ERR_DEVICE_NOT_SUPPORT
    USB_STATUS_DEVICE_BUSY = 0xDE02,        // SCANNER_ERR_DEVICE_BUSY
};

// Transport result (LIBUSB_*) to driver status.
int usb_error_to_status(int transport_result);

// Symbolic name and description of the statuses above (the driver's status table answers for
// every other code once it is linked in).
const char* usb_status_name(int status);
const char* usb_status_description(int status);

}  // namespace usb
}  // namespace qarn
