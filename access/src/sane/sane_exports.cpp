// The SANE-style exports: thin entries that check the initialised flag, find the device behind
// the handle and hand the call to the middleware.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "QarnSaneXY.h"
#include "common/layer_log.h"
#include "sane/middleware.h"

using namespace qarn::sane;

namespace {

// An end asked for from inside a call, which could not end the layer then: the library's unload
// ends it.
std::atomic<bool> end_owed{false};

bool initialised() { return layer_call::layer_open(); }

uint64_t handle_value(SANE_Handle h) { return uint64_t(reinterpret_cast<uintptr_t>(h)); }

// The plain calls take option numbers only: 0 .. 0xFFFF.
bool plain_option_valid(SANE_Int option) { return option >= 0 && option <= 0xFFFF; }

int64_t name_key(const char* name) { return int64_t(reinterpret_cast<uintptr_t>(name)); }

SANE_Status finish_init(SANE_Int* version_code) {
    if (version_code) *version_code = QARNSANE_VERSION_CODE;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return SANE_STATUS_GOOD;
}

// Results are SANE statuses only: a driver code becomes the nearest one (its text stays
// readable through err_desc).
SANE_Status as_status(int code) { return static_cast<SANE_Status>(answer_status(code)); }

// The text of a status, or of a driver code a caller passes in its place.
SANE_String_Const status_text(SANE_Status status) {
    // Driver codes are no SANE_Status enumerators: read the bits.
    int code;
    static_assert(sizeof(code) == sizeof(status), "SANE_Status is an int");
    std::memcpy(&code, &status, sizeof code);
    return driver().err_description(driver_code_for_text(code));
}

// How long the layer's end lets calls under way on other threads finish: a start or a read
// returns as the scan goes on; one held longer (a stalled device, a lock of the host's) is left.
constexpr auto calls_finish_limit = std::chrono::seconds(10);

bool calls_finished_elsewhere() {
    const auto limit = std::chrono::steady_clock::now() + calls_finish_limit;
    while (layer_call::others_inside()) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The end of the layer, by sane_exit or by the library's unload (at exit, from any thread, maybe
// from a signal handler). It never waits on a lock this thread may hold, nor frees what another
// thread is inside: ended from inside a call (a handler that interrupted one, an event), the work
// is owed to the unload; with a call on another thread that does not finish, everything stays as
// it is for the process's end. Calls that come after the start of the end find the layer ended.
// `own_calls`: the calls of the caller itself on this thread (sane_exit's own).
void exit_layer(int own_calls) {
    layer_call::close_layer();
    if (layer_call::inside_here(own_calls)) {
        end_owed = true;
        return;
    }
    end_owed = false;
    set_event_callback(nullptr, 0);
    if (!calls_finished_elsewhere()) {
        QS_LOG(WarnLog, "a call on another thread is still under way: the layer is left as it is");
        return;
    }
    lumo_sane_middleware::destroy();
}

// Unloading the library ends the layer as exit does, also one whose exit came from inside a call.
struct layer_unload {
    ~layer_unload() {
        if (initialised() || end_owed) exit_layer(0);
    }
} unload_guard;

// The start of the layer: false when it was open already. A start after an end that was owed
// takes the layer as that end left it.
bool open_layer() {
    if (!layer_call::open_layer()) return false;
    end_owed = false;
    return true;
}

}  // namespace

QARN_SANE_API SANE_Status sane_qarnsane_init(SANE_Int* version_code, SANE_Auth_Callback) {
    const layer_call call;
    QS_LOG(DebugLog, "inner_sane_init");
    if (!open_layer()) return SANE_STATUS_DEVICE_BUSY;
    lumo_sane_middleware::instance(nullptr);
    return finish_init(version_code);
}

QARN_SANE_API SANE_Status sane_qarnsane_init_ex(SANE_Int* version_code,
                                                qarnsane_event_callback callback,
                                                const void* param_block) {
    const layer_call call;
    QS_LOG(DebugLog, "inner_sane_init_ex");
    if (initialised()) return SANE_STATUS_DEVICE_BUSY;
    uint64_t param = 0;
    if (param_block) std::memcpy(&param, static_cast<const char*>(param_block) + 4, 8);
    set_event_callback(reinterpret_cast<sane_event_fn>(callback), param);
    if (!open_layer()) return SANE_STATUS_DEVICE_BUSY;
    lumo_sane_middleware::instance(param_block);
    return finish_init(version_code);
}

QARN_SANE_API void sane_qarnsane_exit(void) {
    const layer_call call;
    QS_LOG(DebugLog, "inner_sane_exit");
    exit_layer(1);
}

QARN_SANE_API SANE_Status sane_qarnsane_get_devices(const SANE_Device*** device_list,
                                                    SANE_Bool local_only) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    if (!device_list) return SANE_STATUS_INVAL;
    return as_status(lumo_sane_middleware::instance()->enumerate(device_list, local_only != 0));
}

QARN_SANE_API SANE_Status sane_qarnsane_open(SANE_String_Const name, SANE_Handle* handle) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    if (!handle) return SANE_STATUS_INVAL;
    uint64_t h = 0;
    int ret = lumo_sane_middleware::instance()->open_device(name, &h);
    *handle = reinterpret_cast<SANE_Handle>(uintptr_t(h));
    return as_status(ret);
}

QARN_SANE_API void sane_qarnsane_close(SANE_Handle handle) {
    const layer_call call;
    if (!initialised()) return;
    lumo_sane_middleware::instance()->close_device(handle_value(handle));
}

QARN_SANE_API const SANE_Option_Descriptor* sane_qarnsane_get_option_descriptor(SANE_Handle handle,
                                                                                SANE_Int option) {
    const layer_call call;
    if (!initialised() || !plain_option_valid(option)) return nullptr;
    return lumo_sane_middleware::instance()->get_option_descriptor(handle_value(handle), option);
}

QARN_SANE_API const SANE_Option_Descriptor* sane_qarnsane_get_option_descriptor_ex(
    SANE_Handle handle, const char* name) {
    const layer_call call;
    if (!initialised() || !name) return nullptr;
    return lumo_sane_middleware::instance()->get_option_descriptor(handle_value(handle),
                                                                   name_key(name));
}

QARN_SANE_API SANE_Status sane_qarnsane_control_option(SANE_Handle handle, SANE_Int option,
                                                       SANE_Action action, void* value,
                                                       SANE_Int* info) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    if (!plain_option_valid(option)) {
        QS_LOG(CriticalLog, "set_option error, option id = %d.", option);
        return SANE_STATUS_INVAL;
    }
    return as_status(lumo_sane_middleware::instance()->control_option(handle_value(handle), option,
                                                                      action, value, info));
}

QARN_SANE_API SANE_Status sane_qarnsane_control_option_ex(SANE_Handle handle, const char* name,
                                                          SANE_Action action, void* value,
                                                          SANE_Int* info) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    if (!name) return SANE_STATUS_INVAL;
    return as_status(lumo_sane_middleware::instance()->control_option(
        handle_value(handle), name_key(name), action, value, info));
}

QARN_SANE_API SANE_Status sane_qarnsane_get_parameters(SANE_Handle handle,
                                                       SANE_Parameters* params) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    if (!params) return SANE_STATUS_INVAL;
    return as_status(
        lumo_sane_middleware::instance()->get_parameters(handle_value(handle), params));
}

QARN_SANE_API SANE_Status sane_qarnsane_start(SANE_Handle handle) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    return as_status(lumo_sane_middleware::instance()->start(handle_value(handle), 0, true));
}

QARN_SANE_API SANE_Status sane_qarnsane_read(SANE_Handle handle, SANE_Byte* data,
                                             SANE_Int max_length, SANE_Int* length) {
    const layer_call call;
    SANE_Int local = 0;
    if (!length) length = &local;
    *length = 0;
    if (!initialised()) return as_status(drv_not_init);
    if (max_length < 0 || (!data && max_length > 0)) return SANE_STATUS_INVAL;
    unsigned int len = unsigned(max_length);
    int ret = lumo_sane_middleware::instance()->read(handle_value(handle), data, &len);
    *length = len > unsigned(max_length) ? max_length : SANE_Int(len);
    return as_status(ret);
}

QARN_SANE_API void sane_qarnsane_cancel(SANE_Handle handle) {
    const layer_call call;
    if (!initialised()) return;
    // A front end may cancel from a signal handler: the stop is asked, never waited for.
    if (lumo_sane_middleware* m = lumo_sane_middleware::running())
        m->ask_cancel(handle_value(handle));
}

QARN_SANE_API SANE_Status sane_qarnsane_set_io_mode(SANE_Handle, SANE_Bool non_blocking) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    return non_blocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

QARN_SANE_API SANE_Status sane_qarnsane_get_select_fd(SANE_Handle, SANE_Int*) {
    const layer_call call;
    return SANE_STATUS_UNSUPPORTED;
}

QARN_SANE_API SANE_String_Const sane_qarnsane_strstatus(SANE_Status status) {
    const layer_call call;
    return status_text(status);
}

QARN_SANE_API SANE_String_Const sane_qarnsane_err_desc(SANE_Status status) {
    const layer_call call;
    return status_text(status);
}

QARN_SANE_API SANE_Status sane_qarnsane_io_control(SANE_Handle handle, unsigned int code,
                                                   void* data, unsigned int* length) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    return as_status(
        lumo_sane_middleware::instance()->io_control(handle_value(handle), code, data, length));
}

QARN_SANE_API SANE_Status sane_qarnsane_read_ext_info(SANE_Handle, void*, unsigned int*) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    return SANE_STATUS_UNSUPPORTED;
}

QARN_SANE_API SANE_Status sane_ex_get_driver_version(SANE_Int* major, SANE_Int* minor,
                                                     SANE_Int* build, SANE_Int* revision) {
    const layer_call call;
    if (!initialised()) return as_status(drv_not_init);
    uint64_t v = driver().get_version();
    if (major) *major = SANE_Int((v >> 48) & 0xFFFF);
    if (minor) *minor = SANE_Int((v >> 32) & 0xFFFF);
    if (build) *build = SANE_Int((v >> 16) & 0xFFFF);
    if (revision) *revision = SANE_Int(v & 0xFFFF);
    return SANE_STATUS_GOOD;
}
