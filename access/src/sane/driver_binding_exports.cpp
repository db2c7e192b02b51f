// The driver's scanner exports behind the middleware's call table.
#include <cstring>

#include "QarnScannerQd.h"
#include "sane/driver_calls.h"

namespace qarn::sane {

namespace {

scanner_handle as_handle(uint64_t h) { return reinterpret_cast<scanner_handle>(uintptr_t(h)); }

int init(driver_event_fn cb, const void* block) {
    return lumo_scanner_initialize(reinterpret_cast<scanner_event_callback>(cb),
                                   static_cast<const scanner_init_record*>(block));
}
int enumerate(driver_enum_record* records, unsigned int* count, bool local_only) {
    static_assert(sizeof(driver_enum_record) == sizeof(scanner_enum_record), "same records");
    return lumo_scanner_enum(reinterpret_cast<scanner_enum_record*>(records), count, local_only);
}
int open(uint64_t* handle, const char* name) {
    scanner_handle h = nullptr;
    int ret = lumo_scanner_open(&h, name, false, nullptr, nullptr, nullptr, nullptr);
    *handle = uint64_t(reinterpret_cast<uintptr_t>(h));
    return ret;
}
int close(uint64_t h, int force) { return lumo_scanner_close(as_handle(h), force != 0); }
int get_param(uint64_t h, const char* key, void* data, unsigned int* len, unsigned int* index) {
    return lumo_scanner_get_parameter(as_handle(h), key, data, len, index);
}
int set_param(uint64_t h, const char* key, void* data, unsigned int* len) {
    return lumo_scanner_set_parameter(as_handle(h), key, data, len);
}
int status(uint64_t h) { return lumo_scanner_get_status(as_handle(h), 0); }
int start(uint64_t h, uintptr_t flag, int count) {
    return lumo_scanner_start(as_handle(h), reinterpret_cast<void*>(flag), count);
}
int stop(uint64_t h) { return lumo_scanner_stop(as_handle(h)); }
int ask_stop(uint64_t h) { return lumo_scanner_ask_stop(as_handle(h)); }
int img_info(uint64_t h, void* params, unsigned int size) {
    return lumo_scanner_get_img_info(as_handle(h), params, size);
}
int read_data(uint64_t h, void* buf, unsigned int* len) {
    return lumo_scanner_read_img_data(as_handle(h), buf, len);
}
int control(uint64_t h, unsigned int code, void* data, unsigned int* len) {
    return lumo_scanner_control(as_handle(h), code, data, len);
}
int control_option(uint64_t h, const char* name, int action, void* data, unsigned int* info,
                   int param) {
    return lumo_control_option(as_handle(h), name, action, data, info, unsigned(param));
}

const driver_calls exports = {init,
                              lumo_scanner_uninitialize,
                              lumo_scanner_set_sane_info,
                              lumo_scanner_get_version,
                              enumerate,
                              open,
                              close,
                              get_param,
                              set_param,
                              status,
                              start,
                              stop,
                              img_info,
                              read_data,
                              control,
                              lumo_scanner_err_description,
                              control_option,
                              ask_stop};

}  // namespace

const driver_calls& driver_exports() { return exports; }

}  // namespace qarn::sane
