// Stands in for the driver's scanner exports in a build whose driver does not offer them yet:
// every call answers "not supported" and no device is ever found.
#include "QarnScannerQd.h"
#include "sane/driver_calls.h"

namespace qarnsane {

namespace {
int init(driver_event_fn, const void*) { return drv_ok; }
void uninit() {}
void sane_info(const char*, const char*) {}
uint64_t version() { return 0x0004003D4E84661CULL; }
int enumerate(driver_enum_record*, unsigned int* count, bool) {
    if (count) *count = 0;
    return drv_ok;
}
int open(uint64_t* h, const char*) {
    if (h) *h = 0;
    return drv_device_not_found;
}
int close(uint64_t, int) { return drv_ok; }
int get_param(uint64_t, const char*, void*, unsigned int*, unsigned int*) {
    return drv_device_not_support;
}
int set_param(uint64_t, const char*, void*, unsigned int*) { return drv_device_not_support; }
int status(uint64_t) { return drv_device_not_found; }
int start(uint64_t, uintptr_t, int) { return drv_device_not_support; }
int stop(uint64_t) { return drv_ok; }
int img_info(uint64_t, void*, unsigned int) { return drv_device_not_support; }
int read_data(uint64_t, void*, unsigned int*) { return drv_device_not_support; }
int control(uint64_t, unsigned int, void*, unsigned int*) { return drv_device_not_support; }
int control_option(uint64_t, const char*, int, void*, unsigned int*, int) {
    return drv_device_not_support;
}
const driver_calls pending = {init,   uninit,   sane_info, version,  enumerate,
                              open,   close,    get_param, set_param, status,
                              start,  stop,     img_info,  read_data, control,
                              lumo_scanner_err_description, control_option};
}  // namespace

const driver_calls& driver_exports() { return pending; }

}  // namespace qarnsane
