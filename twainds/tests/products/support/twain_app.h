// An application's side of the five sources on simulated scanners: one simulator playing every
// product's device, our manager loaded as an application loads it, one source opened by its
// product name, capability triplets with their containers decoded byte by byte, and scans by
// native and memory transfer.
#ifndef QARN_TWAINDS_TESTS_PRODUCTS_TWAIN_APP_H
#define QARN_TWAINDS_TESTS_PRODUCTS_TWAIN_APP_H

#include <qarn_twain/twain.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qarn::twain::products {

struct product {
    const char* folder;  // T5516, ...
    const char* name;    // the source's ProductName
    const char* device;  // the simulator's device name
    bool camera_sides;   // the device scans the front or the back alone: CAP_CAMERASIDE is listed
};
// The five products; each has a simulated device of its own in the one simulator.
const std::vector<product>& all_products();
// gtest's parameter name of a product.
std::string product_label(const product& p);

// The simulator with every product's device, started once per test program; its folder is the
// program's QARN_USBSIM_DIR. Asks the simulator a command line ("send t72 load 6").
void start_simulator();
bool simulator_command(const std::string& line);
// The simulator's process (-1 before it started), for a test that stalls it.
pid_t simulator_pid();

// A decoded container.
struct container {
    TW_UINT16 con = 0;
    TW_UINT16 type = 0;
    std::vector<TW_UINT32> items;    // numbers as their raw 32-bit pattern (Int16 widened)
    std::vector<std::string> texts;  // text items
    TW_UINT32 current_index = 0, default_index = 0;
    TW_UINT32 min = 0, max = 0, step = 0, def = 0, current = 0;  // a range
    std::string error;  // not empty: the bytes do not form a sound container
    // The current item: one value, enumeration at its index, range current.
    TW_UINT32 current_item() const;
};

struct answer {
    TW_UINT16 rc = 0, cc = 0;
    TW_UINT16 cap = 0;
    bool replaced = false;  // a container other than the request's came back
    container reply;        // of the container that came back (when any)
};

// What MSG_ENABLEDS without the user interface answered.
struct enable_answer {
    TW_UINT16 rc = 0;
    TW_STATUS status{};       // the source's status right after it
    bool xfer_ready = false;  // a transfer was announced meanwhile
};

struct image_facts {
    int width = 0, height = 0, bits = 0;
    TW_UINT16 compression = TWCP_NONE;
    std::vector<std::uint8_t> data;  // memory transfers: the bytes as sent
};

class twain_app {
public:
    // `name` is the application's ProductName: a manager tells the applications of one process
    // apart by it.
    explicit twain_app(const product& p, const char* name = "product tests");
    ~twain_app();
    twain_app(const twain_app&) = delete;
    twain_app& operator=(const twain_app&) = delete;
    bool open() const { return source_open_; }
    const std::string& failure() const { return failure_; }

    // One DAT_CAPABILITY triplet; `request` (owned by the call) goes with it and is freed after.
    answer ask(TW_UINT16 id, TW_UINT16 msg, TW_HANDLE request = nullptr,
               TW_UINT16 con = TWON_DONTCARE16);
    TW_HANDLE one_value(TW_UINT16 type, TW_UINT32 value);
    TW_HANDLE one_text(const std::string& text);
    TW_HANDLE enumeration(TW_UINT16 type, const std::vector<TW_UINT32>& items, TW_UINT32 current);
    // A container that repeats `reply` (its own item type and container kind) for MSG_SET.
    TW_HANDLE echo(const container& reply, TW_UINT16* con);
    answer set_one(TW_UINT16 id, TW_UINT16 type, TW_UINT32 value);
    std::vector<TW_UINT16> supported_caps();

    // One enable without the user interface taking every image offered (at most `limit`); the
    // images left are dropped (MSG_RESET). Only the notifications of this enable count.
    std::vector<image_facts> scan(TW_UINT16 mech, int limit = 100);
    // Runs between a scan's last transfer and its MSG_RESET and MSG_DISABLEDS: an application
    // that is slow to disable.
    std::function<void()> before_disable;
    // Waits until the source sent `message` in the current enable, without taking it.
    bool arrived(TW_UINT16 message, int ms);
    // The steps of scan(), for an application that stops between them. Sets the transfer
    // mechanism and enables without the user interface; true once enabled.
    bool enable(TW_UINT16 mech);
    // Takes the next notification of this enable when it is `message` (false on a close
    // request or after `ms`).
    bool wait_for(TW_UINT16 message, int ms);
    // Takes the image announced by `mech`, leaving its MSG_ENDXFER to end_transfer().
    bool take(TW_UINT16 mech, image_facts& facts);
    // MSG_ENDXFER; the images still pending (0xFFFF: not known yet) in `count`.
    TW_UINT16 end_transfer(TW_UINT16* count);
    // MSG_RESET, then MSG_DISABLEDS.
    void reset_and_disable();
    // One enable without the user interface that takes nothing; a source that was enabled is
    // reset and disabled again.
    enable_answer enable_only();
    long live_handles() const;

private:
    // The bytes a handle holds: from our manager's table, or the heap block's size.
    std::size_t handle_size(TW_HANDLE h) const;
    TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 condition();
    bool take_native(image_facts& facts);
    bool take_memory(image_facts& facts);

    void* library_ = nullptr;
    bool foreign_manager_ = false;
    DSMENTRYPROC entry_ = nullptr;
    TW_ENTRYPOINT points_{};
    TW_IDENTITY app_{}, source_{};
    bool dsm_open_ = false, source_open_ = false;
    std::string failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TW_UINT16> notices_;
    std::size_t seen_ = 0;
    friend TW_UINT16 on_notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16,
                               TW_MEMREF);
};

container decode(const std::uint8_t* p, std::size_t size, TW_UINT16 con);

}  // namespace qarn::twain::products

#endif
