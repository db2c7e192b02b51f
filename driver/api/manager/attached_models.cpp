// The scanners attached now, by their model codes: listed straight from the USB backend, so that
// a program can learn which product's scanner is there before any driver instance exists.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "QarnScannerQd.h"
#include "api/usb/usb_backend.h"
#include "qarn_products/product_ids.h"

namespace qarn {

namespace {

// The model code of a device of the product line; 0 for a device that is none of ours.
uint32_t model_code(uint32_t vendor_id, uint32_t product_id) {
    if (vendor_id != devices::vendor_id) return 0;
    for (const devices::supported_device& d : devices::device_table)
        if (d.product_id == product_id) return d.code;
    for (const devices::product_id_list& list : devices::product_id_lists)
        for (size_t i = 0; i < list.count; ++i)
            if (list.ids[i] == product_id) return list.code;
    return 0;
}

}  // namespace

}  // namespace qarn

QARN_SCANNER_API int lumo_scanner_attached_models(uint32_t* models, unsigned int* count) {
    if (!count) return SCANNER_ERR_INVALID_PARAMETER;
    const char* dir = std::getenv("QARN_USBSIM_DIR");
    std::unique_ptr<qarn::usb::device_source> source =
        dir ? qarn::usb::make_usbsim_source(dir) : qarn::usb::make_libusb_source();
    std::vector<uint32_t> found;
    if (source)
        for (const qarn::usb::usb_device_info& info : source->enumerate())
            if (const uint32_t code = qarn::model_code(info.vendor_id, info.product_id))
                found.push_back((uint32_t(qarn::devices::vendor_id) << 16) | code);
    if (*count < found.size() || (!found.empty() && !models)) {
        *count = unsigned(found.size());
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    *count = unsigned(found.size());
    if (!found.empty()) std::memcpy(models, found.data(), found.size() * sizeof found[0]);
    return 0;
}
