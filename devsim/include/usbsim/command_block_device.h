// What the simulated command-block sheet feeders share: 12-byte blocks on bulk 0x02, answers
// and data on bulk 0x81, the feeder's stack and scan phase, the counters and device values the
// boards keep, the settings every feeder reads, and leaving halfway through a sheet. Each family
// derives from `command_block_device` and keeps only its own rules (its states, conditions and
// how it encodes a sheet).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "usbsim/device.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

// Command codes of the blocks both families understand.
namespace cb {
enum : uint32_t {
    get_status = 1,
    get_image = 2,
    pop_image = 3,
    start_scan = 4,
    stop_scan = 5,
    get_fw_version = 7,
    set_config = 9,
    get_scan_count = 12,
    get_paper_on = 13,
    send_device_text = 28,
    get_serial = 29,
    get_roller_count = 30,
    clear_roller_count = 31,
    set_sleep_time = 39,
    get_sleep_time = 40,
    set_device_code = 52,
    get_device_code = 53,
    get_sleep_state = 256,
};
// Device states both families answer.
enum : uint32_t { state_none = 0, state_stopped = 70, state_image_ready = 71 };
}  // namespace cb

uint32_t get_le32(const uint8_t* p);
void put_le32(uint8_t* p, uint32_t v);

// The settings a feeder reads, as places in its own options.
struct feeder_setting_targets {
    uint16_t& vendor_id;
    uint16_t& product_id;
    std::string& serial;
    int& sheets;
    int& dpi;
    std::string& paper;
    int& width;
    int& height;
    bool& colour;
    int& quality;
    uint32_t& seed;
    int& variety;
    int& hold;
    uint32_t& rollers;
    late_reads_setting& late;
};
// Reads one of the shared settings (vid, pid, serial, sheets, dpi, paper, width, height,
// colour, quality, seed, variety, hold, rollers, late-status, late-image, late-reads): 1 when
// taken, 0 when `key` is none of them, -1 for a bad value (with `error`).
int parse_feeder_setting(const std::string& key, const std::string& text,
                         const feeder_setting_targets& to, std::string& error);

class command_block_device : public device {
public:
    ~command_block_device() override;

    // "load <sheets>", "release", "status" (the counters), then the framework's commands.
    std::string command(const std::vector<std::string>& args) override;

    // For tests (each takes the device's lock).
    uint32_t config_word() const;
    uint32_t start_count() const;  // u32_Data of the last START_SCAN
    int sheets_fed() const;
    int pops() const;
    int stops() const;
    std::vector<uint32_t> commands() const;  // every command code received, in order
    void release_hold();
    void load_sheets(int sheets);

protected:
    enum class phase { idle, scanning, ending };
    static constexpr uint8_t in_ep = 0x81;
    static constexpr uint8_t out_ep = 0x02;

    command_block_device(std::string name, uint16_t vendor_id, uint16_t product_id,
                         const std::string& product, const std::string& serial, int sheets,
                         int hold, uint32_t rollers);

    // The family's answer to a block (under the device's lock; every code is recorded first).
    virtual void handle_block(uint32_t command, uint32_t data, uint32_t length) = 0;
    // The data transfer a block announced with `expect_payload`; dropped unless a family wants it.
    virtual void on_payload(uint32_t command, const uint8_t* data, size_t length);
    // The blocks the families answer alike; false for another command.
    bool handle_shared_block(uint32_t command, uint32_t data, uint32_t length,
                             const std::string& firmware, const std::string& serial);
    // The next bulk-OUT transfer is the payload of `command`, not a block.
    void expect_payload(uint32_t command);

    void reply(uint32_t command, uint32_t data, uint32_t length);
    void push(const void* data, size_t n);
    void push_text(const std::string& text, uint32_t length);

    // Phase changes of a scan.
    void begin_scan(uint32_t data);
    void request_stop();
    // Takes the next sheet from the stack: it is the ready sheet now. `counted`: it counts
    // against the scan and on the scan and roller counters.
    void feed_sheet(int sheet, bool counted = true);
    // The next sheet waits for "release".
    bool held(int sheet) const { return hold_ > 0 && sheet >= hold_ && !released_; }
    // Queues what GET_IMAGE asked for of the ready sheet's image.
    void serve_image(const bytes& image, uint32_t asked);
    // The ready sheet leaves the device: false when there was none.
    bool pop_ready_sheet();
    // The device leaves soon, from its own thread (a handler cannot unplug under its lock).
    void request_unplug();
    // The board is busy for `ms` before it hands out anything more on bulk-IN: the answer just
    // queued comes that late, and a read that gives up before then leaves it on the pipe.
    void answer_late(unsigned ms);

    transfer_result on_bulk_out(transfer_context& ctx, uint8_t endpoint, const uint8_t* data,
                                size_t length) override;
    transfer_result on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                               bytes& out) override;
    void on_plugged() override;

    phase phase_ = phase::idle;
    int next_sheet_ = 1;    // the next sheet of the stack (1-based, never reused)
    int loaded_ = 0;        // sheets left in the feeder
    uint32_t to_scan_ = 0;  // sheets the current scan may still feed
    bool stop_requested_ = false;
    bool silent_ = false;
    int hold_ = 0;
    bool released_ = false;
    int ready_sheet_ = 0;         // the sheet whose image waits to be read (0: none)
    bool unplug_armed_ = false;   // the device leaves halfway through the ready sheet
    uint64_t image_served_ = 0;   // bytes of the ready sheet handed out so far
    uint64_t image_queued_ = 0;   // bytes of the ready sheet asked for with GET_IMAGE
    std::map<int, bytes> cache_;  // encoded sheets
    uint32_t config_ = 0;
    bool config_written_ = false;  // the driver sent its settings word
    uint32_t start_data_ = 0;
    uint32_t scan_count_ = 0;
    uint32_t roller_count_ = 0;
    uint32_t sleep_time_ = 10;
    uint32_t device_code_ = 0;
    int fed_ = 0;
    int pops_ = 0;
    int stops_ = 0;
    std::vector<uint32_t> commands_;
    std::chrono::steady_clock::time_point in_held_until_{};  // see answer_late
    // Set by the family from its settings; each sheet's late reads happen once.
    late_reads_setting late_;

private:
    void unplug_thread_main();

    bool payload_expected_ = false;
    uint32_t payload_command_ = 0;

    // Leaving halfway through a sheet happens on a thread of the device's own, outside the
    // handler's lock.
    std::mutex unplug_mutex_;
    std::condition_variable unplug_cv_;
    bool unplug_requested_ = false;
    bool quit_ = false;
    std::thread unplug_thread_;
};

}  // namespace qarn::usbsim
