// The driver's exported calls as the access layer uses them. The middleware reaches the driver
// only through this table, which normally holds the driver's own exports; tests put a fake
// driver in its place.
#pragma once

#include <cstdint>

namespace qarn::sane {

// The driver's event callback: handle, event code, data, length-or-status, parameter.
using driver_event_fn = int (*)(void* handle, unsigned int code, void* data, unsigned int* length,
                                void* param);

// Driver status codes the layer names.
enum : int {
    drv_ok = 0,
    drv_invalid_parameter = 256,
    drv_user_canceled = 257,
    drv_insufficient_memory = 258,
    drv_access_denied = 259,
    drv_io_pending = 260,
    drv_not_exact = 261,
    drv_configuration_changed = 262,
    drv_no_data = 266,
    drv_out_of_range = 268,
    drv_io = 269,
    drv_timeout = 270,
    drv_data_damaged = 274,
    drv_reload_image_param = 277,
    drv_reload_opt_param = 278,
    drv_not_init = 287,
    drv_device_not_found = 0xDE00,
    drv_device_not_support = 0xDE01,
    drv_device_busy = 0xDE02,
    drv_cover_open = 0xDE06,
    drv_no_paper = 0xDE07,
    drv_paper_jammed = 0xDE0A,
};

// io-control code that carries a dependency state record to the driver.
constexpr unsigned int io_dependency_state = 0x10000001;

// One enumeration record of the driver: vendor id, product id, four 256-byte texts.
#pragma pack(push, 1)
struct driver_enum_record {
    uint16_t vid;
    uint16_t pid;
    char name[256];
    char vendor[256];
    char model[256];
    char type[256];
};
#pragma pack(pop)
static_assert(sizeof(driver_enum_record) == 1028, "enumeration records are 1028 bytes");

struct driver_calls {
    int (*initialize)(driver_event_fn callback, const void* init_block);
    void (*uninitialize)();
    void (*set_sane_info)(const char* name, const char* version);
    uint64_t (*get_version)();
    int (*enumerate)(driver_enum_record* records, unsigned int* count, bool local_only);
    int (*open)(uint64_t* handle, const char* name);
    int (*close)(uint64_t handle, int force);
    // `key` is an option name, or an option number below 0x10000 carried as a pointer value.
    int (*get_parameter)(uint64_t handle, const char* key, void* data, unsigned int* length,
                         unsigned int* option_number);
    int (*set_parameter)(uint64_t handle, const char* key, void* data, unsigned int* length);
    int (*get_status)(uint64_t handle);
    int (*start)(uint64_t handle, uintptr_t flag, int count);
    int (*stop)(uint64_t handle);
    int (*get_img_info)(uint64_t handle, void* parameters, unsigned int size);
    int (*read_img_data)(uint64_t handle, void* buffer, unsigned int* length);
    int (*control)(uint64_t handle, unsigned int code, void* data, unsigned int* length);
    const char* (*err_description)(int status);
    int (*control_option)(uint64_t handle, const char* name, int action, void* data,
                          unsigned int* info, int param);
    // The stop asked without waiting; safe in a signal handler.
    int (*ask_stop)(uint64_t handle);
};

// The calls in use: the driver's exports unless a test replaced them.
const driver_calls& driver();
// Replaces the calls (null restores the driver's exports); for tests.
void set_driver_calls(const driver_calls* calls);
// The driver's own exports.
const driver_calls& driver_exports();

// An option number carried in the driver's name argument.
inline const char* option_key_arg(uint64_t key) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(key));
}

}  // namespace qarn::sane
