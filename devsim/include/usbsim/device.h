// The simulator's device framework: one simulated USB device, its descriptors, its endpoint
// handlers and the faults injected into it. Device models (the echo device, the scanner
// families) derive from `device` and override the handlers they need.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "usbsim/client.h"

namespace qarn::usbsim {

using bytes = std::vector<uint8_t>;

// One endpoint of a simulated interface (direction bit included in the address).
endpoint_descriptor make_endpoint(uint8_t address, transfer_type type,
                                  uint16_t max_packet_size = 512, uint8_t interval = 0);
// A configuration of one interface (number 0, one alternate setting) holding these endpoints.
config_descriptor one_interface_configuration(uint8_t interface_class,
                                              std::vector<endpoint_descriptor> endpoints);

// An 8-byte setup packet.
struct setup_packet {
    uint8_t request_type = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    bool in() const { return (request_type & 0x80) != 0; }
};

// A vendor or class request and the device's answer to it.
struct control_reply {
    uint8_t request_type = 0;
    uint8_t request = 0;
    int value = -1;  // -1 matches any wValue
    int index = -1;  // -1 matches any wIndex
    bytes data;      // IN: the answer (cut to wLength)
    int status = success;
};

// A recorded OUT control request (setup and data) answered from the table.
struct control_record {
    setup_packet setup;
    bytes data;
};

enum class fault_kind {
    delay,             // wait `delay_ms`, then carry the transfer out
    timeout,           // never answer: the caller's time-out ends the transfer
    short_transfer,    // move at most `length` bytes and report success
    partial_transfer,  // move at most `length` bytes and report a time-out
    error,             // answer `error` with no data
    stall,             // halt the endpoint: error_pipe until the halt is cleared
    unplug,            // the device leaves while the transfer is in flight
    stalled_part,      // move at most `length` bytes, then nothing until the caller gives up
};

constexpr int any_endpoint = -1;  // matches every transfer; 0 is the control pipe

struct fault {
    fault_kind kind = fault_kind::error;
    int endpoint = any_endpoint;
    unsigned count = 1;  // transfers it applies to; 0 = every matching transfer until cleared
    unsigned delay_ms = 0;
    size_t length = 0;
    int error = error_io;
};

// A board busy past the driver's wait at one sheet (settings late-status=K, late-image=K,
// late-reads=N, late-part=BYTES of every scanner model): the next `reads` reads of the pipe after
// sheet K is announced, or after its image was asked for, give up at their time-out and take
// nothing; the answer waits on the pipe for the reads after them. With `part` (a bulk pipe), the
// first of them takes that many bytes of the answer before it gives up.
struct late_reads_setting {
    int status_sheet = 0;
    int image_sheet = 0;
    unsigned reads = 1;
    size_t part = 0;
};
// Reads late-status, late-image, late-reads or late-part: 1 when taken, 0 when `key` is none of
// them, -1 for a bad value (with `error`).
int parse_late_reads_setting(const std::string& key, const std::string& text,
                             late_reads_setting& out, std::string& error);

// "delay", "timeout", "short", "partial", "error", "stall", "unplug"; false for other text.
bool parse_fault_kind(const std::string& text, fault_kind& out);
// An error by its number or its name, with or without "LIBUSB_ERROR_" ("pipe", "-9").
bool parse_error(const std::string& text, int& out);

// Handed to the endpoint handlers while a transfer runs. Handlers run with the device's lock
// held; waiting through the context releases it.
class transfer_context {
public:
    // Waits until `ready()` holds. False when the transfer was aborted (the caller's time-out
    // or cancel, its connection closed, the device left): the handler then returns
    // `abort_status()`.
    bool wait(const std::function<bool()>& ready);
    // Sleeps `ms`, false when aborted earlier.
    bool sleep_ms(unsigned ms);
    bool aborted() const;
    int abort_status() const;
    // The caller's time-out in ms (0 = none), for models that care.
    unsigned timeout_ms() const { return timeout_ms_; }

    struct state;  // per-request abort state, owned by the server
    transfer_context(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                     const bool& plugged, const state& s, unsigned timeout_ms)
        : lock_(lock), cv_(cv), plugged_(plugged), state_(s), timeout_ms_(timeout_ms) {}

private:
    std::unique_lock<std::mutex>& lock_;
    std::condition_variable& cv_;
    const bool& plugged_;
    const state& state_;
    unsigned timeout_ms_;
};

struct transfer_context::state {
    int abort_status = 0;  // 0 while the request may go on; guarded by the device lock
};

class server;

class device {
public:
    explicit device(std::string name);
    virtual ~device();
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    const std::string& name() const { return name_; }
    // The model's name ("echo", ...), for listings.
    virtual std::string model() const { return "device"; }

    // --- descriptors (set up before plugging; changes later take the lock themselves) ---
    void set_device_descriptor(const device_descriptor& d);
    device_descriptor device_descriptor_copy() const;
    // The configurations offered, each served as built from its record (bConfigurationValue
    // selects it with SET_CONFIGURATION).
    void add_configuration(const config_descriptor& c);
    void set_configurations(const std::vector<config_descriptor>& c);
    // GET_DESCRIPTOR of configuration `index` answers these bytes as they stand instead of the
    // record's (for malformed or unusual descriptors); the record still names the endpoints.
    void set_raw_configuration(uint8_t index, bytes raw);
    // Vendor id, product id and strings 1 (manufacturer), 2 (product), 3 (serial number);
    // empty texts leave their index 0.
    void set_identity(uint16_t vendor_id, uint16_t product_id, const std::string& manufacturer,
                      const std::string& product, const std::string& serial);
    void set_languages(const std::vector<uint16_t>& languages);
    // A string (UTF-8 text) in one language; language 0 = every language of the list.
    void set_string(uint8_t index, const std::string& utf8, uint16_t language = 0);
    void set_speed(uint8_t libusb_speed);
    // GET_DESCRIPTOR of this type and index stalls (index -1: every index of the type).
    void hide_descriptor(uint8_t type, int index = -1);
    // The pipe is left out of the pipe list and its transfers answer error_not_found.
    void hide_pipe(uint8_t endpoint);

    // --- control table, data queues, faults (thread-safe; wake waiting transfers) ---
    void set_control_reply(const control_reply& r);
    std::vector<control_record> control_log() const;
    // Bytes the device will send on a bulk-IN endpoint (they join into one stream).
    void push_bulk_in(uint8_t endpoint, const bytes& data);
    size_t pending_bulk_in(uint8_t endpoint) const;
    // One packet the device will send on an interrupt-IN endpoint.
    void push_interrupt(uint8_t endpoint, const bytes& packet);
    void inject(const fault& f);
    void clear_faults();
    bool halted(uint8_t endpoint) const;
    // Runs `f` under the device's lock and wakes every waiting transfer (for models whose state
    // changes from outside, e.g. a command of the simulator's control channel).
    void update(const std::function<void()>& f);

    // A command of the control channel meant for this model; returns "ok ..." or "error: ...".
    // Every device knows "interrupt <hex> [ep]" and "bulk-in <hex> [ep]" (queue data; the
    // endpoint defaults to the first IN endpoint of that type) and "control type=.. request=..
    // [value=..] [index=..] [data=hex] [status=error]" (a row of the control table); models
    // add their own and pass the rest on.
    virtual std::string command(const std::vector<std::string>& args);

    // --- state seen by the server ---
    bool plugged() const;
    // Leaves the server it is plugged into (no-op when not plugged).
    void unplug();
    device_info info() const;

    // The server's entry points (one request of one connection each).
    struct outcome {
        transfer_result result;
        bytes data;         // IN data
        bool drop = false;  // the device left: no answer at all
    };
    outcome run_control(const setup_packet& s, const bytes& out_data, unsigned timeout_ms,
                        const transfer_context::state& st);
    outcome run_transfer(uint8_t endpoint, size_t length, const bytes& out_data,
                         unsigned timeout_ms, const transfer_context::state& st);
    outcome run_halt(uint8_t endpoint, bool reset);
    // Called by the server (under no lock of the device).
    void attach(server* s, uint64_t session, uint8_t port, uint8_t address);
    void detach();
    // Marks a request aborted with `status` and wakes it.
    void abort_request(transfer_context::state& st, int status);

protected:
    // Endpoint handlers, called with the device's lock held. `out`: the IN data to send.
    // Vendor and class control requests (standard ones are answered by the framework).
    virtual transfer_result on_control(transfer_context& ctx, const setup_packet& s,
                                       const bytes& out_data, bytes& in_data);
    virtual transfer_result on_bulk_out(transfer_context& ctx, uint8_t endpoint,
                                        const uint8_t* data, size_t length);
    virtual transfer_result on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                       bytes& out);
    virtual transfer_result on_interrupt_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                            bytes& out);
    virtual transfer_result on_interrupt_out(transfer_context& ctx, uint8_t endpoint,
                                             const uint8_t* data, size_t length);
    // After a clear-halt or reset of a pipe.
    virtual void on_pipe_reset(uint8_t endpoint, bool reset) {}
    // When the device is plugged in (fresh power: the base clears queues and halts).
    virtual void on_plugged();

    // For handlers: queued bulk-IN bytes of an endpoint (under the lock).
    std::deque<uint8_t>& bulk_in_queue(uint8_t endpoint) { return bulk_in_[endpoint]; }
    void push_bulk_in_locked(uint8_t endpoint, const uint8_t* data, size_t n);
    // The next `reads` transfers of `endpoint` give up at their time-out taking nothing, ahead
    // of every injected fault (under the lock; see late_reads_setting).
    void hold_reads_locked(uint8_t endpoint, const late_reads_setting& late);
    mutable std::mutex mutex_;
    std::condition_variable cv_;

private:
    const endpoint_descriptor* find_endpoint(uint8_t address) const;
    uint8_t first_in_endpoint(transfer_type type) const;  // 0 when none
    const config_descriptor* active_configuration() const;
    transfer_result standard_control(const setup_packet& s, bytes& in_data);
    bool descriptor_hidden(uint8_t type, uint8_t index) const;
    // The first armed fault for this endpoint, consumed; false when none.
    bool take_fault(int endpoint, fault& out);
    bool apply_fault(const fault& f, uint8_t endpoint, transfer_context& ctx,
                     std::unique_lock<std::mutex>& lock, size_t& limit, outcome& o);

    std::string name_;
    device_descriptor descriptor_;
    std::vector<config_descriptor> configurations_;
    std::map<uint8_t, bytes> raw_configurations_;
    uint8_t active_config_ = 1;
    std::vector<uint16_t> languages_{0x0409};
    std::map<std::pair<uint8_t, uint16_t>, std::u16string> strings_;
    std::set<std::pair<uint8_t, int>> hidden_descriptors_;
    std::set<uint8_t> hidden_pipes_;
    std::vector<control_reply> control_table_;
    std::vector<control_record> control_log_;
    std::map<uint8_t, std::deque<uint8_t>> bulk_in_;
    std::map<uint8_t, std::deque<bytes>> interrupt_in_;
    std::vector<fault> faults_;
    std::set<uint8_t> halted_;
    uint8_t speed_ = 3;

    server* server_ = nullptr;
    bool plugged_ = false;
    uint64_t session_ = 0;
    uint8_t port_ = 0;
    uint8_t address_ = 0;
};

}  // namespace qarn::usbsim
