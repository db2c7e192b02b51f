// A driver stand-in for the middleware tests: it serves an option schema (by default the t72
// family's), keeps option values, records the calls the layer makes and plays short scans.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sane/driver_calls.h"

namespace qarn::sane::fake {

struct set_call {
    std::string key;
    std::vector<unsigned char> data;
    unsigned int length;
};

struct state_record {
    std::string option;
    uint32_t active;
    std::vector<std::string> masters;
};

struct control_call {
    unsigned int code;
    std::vector<unsigned char> data;  // the bytes given (length bytes), empty without data
    unsigned int length;              // 0 without a length
};

// io-control 0x0C0DE113 sets every option's current value to its default; 0x0C0DE121 takes a
// 1312-byte gamma record.
//
// One device the fake lists. Any listed name opens (one at a time: every open hands out
// device_handle); io-control 0x0C0DE155 answers the opened device's serial number, refused
// (0xDE01) when it is empty.
struct listed_device {
    uint16_t vid;
    uint16_t pid;
    std::string name;
    std::string serial;
};

struct driver_state {
    nlohmann::ordered_json schema;                  // options in SANE order (global removed)
    std::vector<std::string> order;                 // option names by SANE number - 1
    std::map<std::string, int> set_results;         // result of set_parameter by option name
    std::map<std::string, std::string> parameters;  // device-information parameters
    std::map<std::string, std::string> handed;      // the text each parameter read was handed
    std::vector<set_call> sets;
    std::vector<state_record> states;
    std::vector<unsigned int> controls;
    std::vector<control_call> control_calls;
    // Listed by enumerate in this order: by default the one t72 of vid 0x3072 (a vendor id the
    // layer's matching table does not know, so it answers every request) without a serial.
    std::vector<listed_device> devices = {{0x3072, 0x0139, "FAKE-T72", ""}};
    std::vector<unsigned int> enum_capacities;  // the count of each enumerate call
    std::string opened_name;
    int open_result = 0;
    int status = 0;
    int opened = 0;
    bool started = false;
    // Pages of the next scan: each a vector of bytes with its parameters.
    struct page {
        int format, bytes_per_line, pixels_per_line, lines, depth;
        std::vector<unsigned char> data;
    };
    std::vector<page> pages;
    size_t page_at = 0, byte_at = 0;
    // Reads at these byte positions of a page answer "nothing yet" (success without data)
    // this many times before the bytes come.
    std::map<size_t, int> not_yet;
    std::vector<int> start_counts;  // the count of each start call
    // The image information still names the page at the front after a stop, as the driver's
    // does while it keeps a cancelled scan's pages.
    bool pages_after_stop = false;
    int event_code_seen = 0;
    qarn::sane::driver_event_fn callback = nullptr;
    std::function<void()> on_stop;  // runs inside the driver's stop
};

// The state behind the fake calls (one per process, reset by install()).
driver_state& state();
// Loads the schema (a path, or the t72 schema of the source tree) and puts the fake in place
// of the driver.
void install(const std::string& schema_path = std::string());
void uninstall();
// The driver handle the fake hands out: upper 32 bits non-zero.
constexpr uint64_t device_handle = 0x1234567800000ABCull;
std::string t72_schema_path();

}  // namespace qarn::sane::fake
