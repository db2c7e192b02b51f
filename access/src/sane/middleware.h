// The one process-wide object behind the SANE-style exports: it initialises the driver,
// forwards driver events, keeps one record per opened device with its option records,
// descriptors, current values and dependency state, and reads and writes option values.
//
// Several threads may call it: one lock guards every entry point. It is never held while the
// driver runs a call that waits on the scan (start, stop, image information and data), nor
// while a driver event is dispatched.
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sane/device_record.h"
#include "sane/driver_calls.h"
#include "sane/status_map.h"

namespace qarn::sane::gb {
class json_doc;
}

namespace qarn::sane {

// The SANE handle of a driver handle, and back (the same formula).
inline uint64_t encode_handle(uint64_t d) { return d ^ (d >> 32); }
inline uint64_t decode_handle(uint64_t h) { return h ^ (h >> 32); }

// The event callback registered by init_ex, and its user parameter.
using sane_event_fn = int (*)(void* sane_handle, unsigned int code, void* data,
                              unsigned int* length, void* param);
void set_event_callback(sane_event_fn callback, uint64_t param);
bool has_event_callback();

// A call of the layer under way on this thread: each export, each driver event and each call and
// thread of the invoker counts while it runs, so that the layer's end knows whether the ending
// thread is itself inside one (an exit from a signal handler or from an event) and whether other
// threads are. Counting is the first thing a call does and takes nothing (no allocation, no
// lock): a handler's exit may come at any moment of it.
class layer_call {
public:
    layer_call();
    ~layer_call();
    layer_call(const layer_call&) = delete;
    layer_call& operator=(const layer_call&) = delete;
    // Inside more calls on this thread than the caller's own `own`.
    static bool inside_here(int own = 0);
    static bool others_inside();

    // The layer is open from its initialisation to the beginning of its end; calls that come
    // after that find it ended. open_layer is false when it was open already.
    static bool open_layer();
    static void close_layer();
    static bool layer_open();
};

class lumo_sane_middleware {
public:
    // Created on the first call; the parameter block goes to the driver's initialisation.
    static lumo_sane_middleware* instance(const void* init_block = nullptr);
    // The middleware while the layer is open, else null.
    static lumo_sane_middleware* existing();
    // The middleware when one exists, without a lock: for a call a signal handler may make.
    static lumo_sane_middleware* running();
    static void destroy();

    int open_device(const char* name, uint64_t* handle);
    int close_device(uint64_t handle);
    const SANE_Option_Descriptor* get_option_descriptor(uint64_t handle, int64_t key,
                                                        char** buffer = nullptr,
                                                        unsigned int* size = nullptr);
    int control_option(uint64_t handle, int64_t key, int action, void* value, SANE_Int* info);
    void* get_value(uint64_t handle, int64_t key, int* type);
    bool read_value(uint64_t handle, int64_t key, void* destination, int* type);
    void* get_default_value(uint64_t handle, int64_t key, unsigned int* size, bool log);
    int io_control(uint64_t handle, unsigned int code, void* data, unsigned int* length);
    // `page_at_a_time`: the SANE road, whose front ends may take one page per start and
    // cancel; the first start after the open or a cancel then feeds one sheet, and a start
    // that follows without a cancel goes on with the rest of the feeder.
    int start(uint64_t handle, uintptr_t flag, bool page_at_a_time = false);
    // Stops the scan and waits until the driver's threads are idle.
    void stop(uint64_t handle);
    // sane_cancel: asks the driver for the stop and returns at once; safe in a signal handler
    // (no lock, no allocation). The start or read under way, and every call after it, answers
    // the cancel; the next start waits for the stop before it scans anew.
    void ask_cancel(uint64_t handle);
    int get_parameters(uint64_t handle, SANE_Parameters* params);
    int read(uint64_t handle, SANE_Byte* data, unsigned int* length);
    void reload_options(uint64_t driver_handle);
    bool set_option_active(uint64_t driver_handle, int64_t key, bool active, int* size);
    int enumerate(const SANE_Device*** list, bool local_only);
    // The driver handle behind a SANE handle, 0 when no device has it.
    uint64_t driver_handle_of(uint64_t sane_handle);

    // For tests: the device record of a SANE handle.
    device_record* device_for_tests(uint64_t handle);

private:
    lumo_sane_middleware(const void* init_block);
    ~lumo_sane_middleware();

    // The record of a SANE handle, with a cancel asked of it since the last call taken in.
    device_record* find_device(uint64_t sane_handle);
    // True while a cancel asked of `sane_handle` waits to be taken in (no lock).
    bool cancel_asked(uint64_t sane_handle) const;
    // What a cancel changes in the record: the scan is over and reads answer cancelled.
    void mark_cancelled(device_record& dev);
    device_record* find_by_driver(uint64_t driver_handle);
    int open(const char* name, uint64_t* handle);
    int option_count(uint64_t driver_handle);
    // Fetches an option's text: name and JSON; false when the driver gave none.
    bool fetch_option(uint64_t driver_handle, int64_t key, std::string& name, std::string& json,
                      unsigned int* number, char** buffer, unsigned int* size);
    const SANE_Option_Descriptor* describe(device_record& dev, int64_t key, char** buffer,
                                           unsigned int* size);
    bool update_current_value(device_record& dev, const std::string& name,
                              const gb::json_doc& json);
    bool get_current_value(device_record& dev, int64_t key, bool allocate, void* destination,
                           int* type);
    void* option_default_value(device_record& dev, int64_t key, unsigned int* size, bool log,
                               bool* automatic);
    int set_value(device_record& dev, int64_t key, int action, void* value, SANE_Int* info);
    void evaluate_all(device_record& dev);
    int on_value_changed(device_record& dev, const std::string& name, const std::string& value);
    void refresh_values(device_record& dev);
    void send_state_record(device_record& dev, const dependency_record& record);
    void reload_device(device_record& dev);
    // The parameters the current settings give, over the driver's estimate.
    void estimate_parameters(device_record& dev, SANE_Parameters& params);
    // A frame begins with these parameters: how its bytes are handed out.
    void begin_frame(device_record& dev, const SANE_Parameters& params, uint32_t bytes);
    // Reads and drops what a cancelled scan left in the driver's queue; the pages dropped.
    static int discard_images(uint64_t driver_handle);
    // Counts and logs pages a cancel left unread that were thrown away.
    void count_discarded(device_record& dev, int pages, const char* when);
    void note_run_fault(uint64_t handle, int status);
    static int forward_event(void* handle, unsigned int code, void* data, unsigned int* length,
                             void* param);
    static void on_language_changed(unsigned int code_page, void* param);

    std::recursive_mutex lock_;
    std::vector<std::unique_ptr<device_record>> devices_;
    // SANE handles whose cancel came without the lock (sane_cancel), until a call under the
    // lock takes it into the device record.
    static constexpr size_t cancel_slots = 64;
    std::atomic<uint64_t> cancels_asked_[cancel_slots] = {};
    SANE_Option_Descriptor* count_descriptor_ = nullptr;
    void* device_list_ = nullptr;  // the array handed out by enumerate
};

// The middleware for a call of the invoker, on the data source's threads or its own: the call
// counts as one of the layer while this lives, so that the layer's end never frees the driver
// under it; null once the end has begun.
class middleware_call {
public:
    middleware_call() : middleware_(lumo_sane_middleware::existing()) {}
    middleware_call(const middleware_call&) = delete;
    middleware_call& operator=(const middleware_call&) = delete;
    operator lumo_sane_middleware*() const { return middleware_; }
    lumo_sane_middleware* operator->() const { return middleware_; }

private:
    layer_call call_;  // counted before the middleware is looked up
    lumo_sane_middleware* middleware_;
};

// Text of a value for logs and dialogs.
std::string option_value_to_text(int type, const void* value);
// Bytes a read of a device-information id writes (its length in the driver's parameter
// table); 0 for an id that is not there.
int device_information_length(int64_t key);

}  // namespace qarn::sane
