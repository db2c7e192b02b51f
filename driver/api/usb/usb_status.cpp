/*
 * Folds the transport's negative results into driver status codes, with several failures sharing
 * one status where the driver draws no line between them.
 */
#include "api/usb/usb_status.h"

#include "api/usb/usb_transport.h"

namespace qarn {
namespace usb {

int usb_error_to_status(int result) {
    if (result >= 0) return USB_STATUS_OK;
    switch (result) {
        case LIBUSB_ERROR_IO:
        case LIBUSB_ERROR_PIPE:
            return USB_STATUS_IO;
        case LIBUSB_ERROR_INVALID_PARAM:
            return USB_STATUS_INVALID_PARAMETER;
        case LIBUSB_ERROR_ACCESS:
            return USB_STATUS_ACCESS_DENIED;
        case LIBUSB_ERROR_NO_DEVICE:
            return USB_STATUS_DEVICE_NOT_FOUND;
        case LIBUSB_ERROR_BUSY:
            return USB_STATUS_DEVICE_BUSY;
        case LIBUSB_ERROR_TIMEOUT:
            return USB_STATUS_TIMEOUT;
        case LIBUSB_ERROR_OVERFLOW:
        case LIBUSB_ERROR_NO_MEM:
            return USB_STATUS_INSUFFICIENT_MEMORY;
        // A result without a case, such as LIBUSB_ERROR_NOT_FOUND (-5), passes through unchanged,
        // so callers can receive a raw transport number.
        default:
            return result;
    }
}

}  // namespace usb
}  // namespace qarn
