// The command-block protocol of the t72, t81 and ZYNQ families: a 12-byte block on bulk-OUT,
// the device's 12-byte answer on bulk-IN, texts, files and image data as separate bulk
// transfers. `command_block_scanner` holds the exchanges and the device-information operations
// the families share; each family class derives from it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "imgproc/image_params.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

#pragma pack(push, 1)
struct usbcb {
    uint32_t u32_Command = 0;
    uint32_t u32_Data = 0;
    uint32_t u32_Length = 0;
};
#pragma pack(pop)
static_assert(sizeof(usbcb) == 12, "a command block is 12 bytes");

namespace usbcb_command {
enum : uint32_t {
    GET_STATUS = 1,
    GET_IMAGE = 2,
    POP_IMAGE = 3,
    START_SCAN = 4,
    STOP_SCAN = 5,
    GET_FW_VERSION = 7,
    SET_CONFIG = 9,
    GET_SCAN_COUNT = 12,
    GET_PAPER_ON = 13,
    SET_AUTO_FLAT = 18,
    SEND_DEVICE_TEXT = 28,
    GET_SERIAL = 29,
    GET_ROLLER_COUNT = 30,
    CLEAR_ROLLER_COUNT = 31,
    CLEAR_SCAN_COUNT = 32,
    PRE_UPGRADE = 33,
    START_UPGRADE = 34,
    SET_SLEEP_TIME = 39,
    GET_SLEEP_TIME = 40,
    SET_DEVICE_VALUE = 42,
    GET_DEVICE_VALUE = 43,
    SET_DEVICE_CODE = 52,
    GET_DEVICE_CODE = 53,
    SET_DISTORTION = 65,
    GET_DISTORTION = 66,
    UPDATE_FINISHED = 72,
    SET_SLEEP_ACTION = 73,
    GET_DEVICE_LOG = 80,
    GET_UPDATE_RESULT = 81,
    GET_SLEEP_STATE = 256,
    GET_SYSINFO_LENGTH = 512,
    GET_SYSINFO = 513,
    GET_FILE_LENGTH = 0x300,
    SET_FILE_PATH = 0x301,
    GET_FILE = 0x302,
    PUT_FILE = 0x303,
    START_BACKUP = 772,
    START_RECOVERY = 773,
    GET_BACKUP_STATE = 774,
    GET_RECOVERY_STATE = 775,
    GET_DATETIME = 776,
    SET_DATETIME = 777,
    SLEEP_ACTION_9 = 778,
};
}  // namespace usbcb_command

// Device state codes of a GET_STATUS reply that the families share.
namespace usbcb_state {
enum : uint32_t {
    COVER_OPEN = 1,
    NO_PAPER = 2,
    FEEDING = 4,
    PAPER_JAM = 8,
    DOUBLE_FEED = 16,
    STAPLE = 32,
    SKEW = 64,
    COUNT_MODE = 67,
    NOT_SUPPORT = 68,
    STOPPED = 70,
    IMAGE_READY = 71,
    PC_BUSY = 73,
    SIZE_CHECK = 75,
    PROGRESS_TEXT = 198,
    STOPPED_TOO = 201,
    FINAL_TEXT = 202,
};
}  // namespace usbcb_state

// The largest piece of one bulk-IN read of image or file data.
constexpr uint32_t usbcb_read_piece = 0x80000;
// Limits on lengths the device announces, checked before anything is allocated or read: a
// sheet's image data, a device text, a board file, the system-information text.
constexpr uint32_t usbcb_max_image_bytes = 512u << 20;
constexpr uint32_t usbcb_max_text_bytes = 64u << 10;
constexpr uint32_t usbcb_max_file_bytes = 64u << 20;
constexpr uint32_t usbcb_max_sysinfo_bytes = 1u << 20;

// The status of a device-announced length beyond its limit.
constexpr uint32_t usbcb_length_refused = SCANNER_ERR_DATA_DAMAGED;

class command_block_scanner : public lumo_scanner {
public:
    command_block_scanner(uint32_t family_code, const char* name, usb_io* io, uint32_t model_code);

    // Shared device-information operations.
    std::string get_device_type() override;
    std::string get_born_date() override;
    std::string get_batch_number() override;
    uint32_t send_device_text(const void* data, unsigned* length) override;
    uint32_t start_one_paper_test() override;
    uint32_t clear_roller_count() override;
    uint32_t get_scan_count(int& count) override;
    uint32_t get_roller_count(int& count) override;
    std::string get_ip_address() override;
    uint32_t get_button_count(int& count) override;
    uint32_t set_device_code(const std::string& code) override;

    // Multi-step exchanges (each holds the device lock for all its steps).
    uint32_t board_file_read(const std::string& path, std::vector<uint8_t>& content);
    uint32_t board_file_write(const std::string& path, const std::vector<uint8_t>& content);
    uint32_t read_sysinfo(std::string& json);
    // The device's log as GET_DEVICE_LOG hands it, with a line end added.
    uint32_t read_device_log(std::vector<uint8_t>& log);

    // Bytes dropped from bulk-IN by the last settling of the pipe (see `settles_in_pipe_`).
    uint64_t settled_bytes() const { return settled_bytes_; }

protected:
    // One exchange step each, on `io_`; the caller holds `io_lock_`. A missing device answers
    // SCANNER_ERR_NOT_OPEN. With `settles_in_pipe_`, a block written to an unsettled pipe first
    // has the pipe settled.
    uint32_t write_block(usbcb& block);
    uint32_t read_block(usbcb& block);
    uint32_t write_bytes(const void* data, uint32_t length);
    // One bulk-IN read of at most `length` bytes (`length` is what came). With
    // `settles_in_pipe_`, a read that times out before anything came is made again, up to
    // `late_answer_rereads` times (a busy board answers late, and the read that gave up leaves
    // the answer on the pipe for whatever read comes next), a read that timed out after some
    // bytes came is those bytes, and a read that fails for good leaves the pipe unsettled.
    uint32_t read_in(void* data, int& length);
    // A poll (GET_STATUS) written and its answer read. After a transfer failed, an answer the
    // board gave late may come after the pipe was settled (a board that stalls answers
    // nothing while it is settled), and the answer read is then that earlier one, with this
    // poll's answer behind it: the first poll answered after a failure drops what follows its
    // answer and takes the last block of it as the answer, and keeps the answer read when
    // nothing follows.
    uint32_t poll_block(usbcb& block);
    // A scan a previous connection left running (its front end killed mid-feed) would feed
    // the rest of the feeder at the polls of the next one: it is stopped, the images it scanned
    // and no one read (`announces_image` tells a state answer that announces one) are popped
    // and named, and the sheets it had not fed stay for the scan to come.
    void end_previous_scan(bool (*announces_image)(const usbcb& answer));
    // Reads and drops whatever waits on bulk-IN (drop_waiting_bulk_in); the pipe is settled
    // then. Caller holds `io_lock_`.
    void settle_in_pipe();
    // Reads exactly `length` bytes in pieces of at most 512 KiB; a read that moves nothing ends
    // with SCANNER_ERR_IO.
    uint32_t read_bytes(void* data, uint32_t length, uint32_t* got = nullptr);
    // Reads a text of `length` bytes (bounded by usbcb_max_text_bytes) into a zero-filled
    // buffer; `cut` ends it at its first zero byte.
    uint32_t read_text(uint32_t length, std::string& text, bool cut);
    void set_timeout(uint32_t ms);
    // Writes the block and, when `reply`, reads the answer into it, all under `io_lock_`;
    // `record` stores a failed write in `status_` (a block the device did not take is the
    // device's state; a reply that did not come is only the caller's failure).
    uint32_t exchange(usbcb& block, bool reply, bool record);
    // A 32-bit counter read with a reply block (GET_SCAN_COUNT, GET_ROLLER_COUNT).
    uint32_t read_counter(uint32_t command, int& out);
    // An information text ({command, length, 0}, then `length` bytes), empty on failure (a
    // failed block is stored in `status_`); `cut` ends it at its first zero byte.
    std::string read_info_text(uint32_t command, uint32_t length, bool cut);
    // A device text of `length` bytes that follows a state reply, under `io_lock_`.
    uint32_t read_device_text(uint32_t length, std::string& text);
    // The start's parameter record as both families begin it: contrast, brightness, rotation
    // and the sheet count (1 for a one-sheet test, logged with `one_sheet_log`).
    image_process_params start_record(const char* one_sheet_log);

    // The `global` object of the loaded option schema (empty until a schema is loaded).
    nlohmann::json schema_global_ = nlohmann::json::object();

    // The bulk-IN pipe may hold bytes no read of this session asked for: an answer that came
    // after its read had given up, the rest of an image whose read failed, an answer to a block
    // whose write timed out, or what a previous session left (a board keeps its output buffer
    // across sessions). Read as the answer of a later block, such bytes shift every exchange
    // after them, in this session and the next ones. A family that sets `settles_in_pipe_`
    // waits for late answers (`read_in`) and, while `in_pipe_unsettled_` (from its opening on,
    // and after a transfer failed), has the pipe settled before its next block goes out. Both
    // under `io_lock_`.
    bool settles_in_pipe_ = false;
    bool in_pipe_unsettled_ = false;

private:
    uint64_t settled_bytes_ = 0;
    // A transfer failed since the last poll answered: an answer may still be on its way.
    bool answer_on_its_way_ = false;
};

}  // namespace qarn
