// One opened device of the middleware: its option records and descriptors, the current value
// of every option as text, and the option dependency state.
#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sane/dependency.h"
#include "sane/emulated_options.h"

namespace qarn::sane {

struct option_record {
    int sane_number = 0;
    int fixed_id = 0;
    int rights = 1;
    std::string name;
    SANE_Option_Descriptor* descriptor = nullptr;  // owned
};

struct current_value {
    std::string name, type, value;
};

struct device_record {
    uint64_t driver_handle = 0;
    std::string name;
    std::unique_ptr<emulated_options> emulated;
    std::vector<option_record> options;
    std::vector<current_value> values;
    std::vector<dependency_record> dependencies;
    std::vector<std::string> masters;
    std::map<int, int> fixed_ids;
    // Texts, constraints and descriptors handed out before a reload changed or dropped them:
    // callers may hold them until the device closes.
    std::vector<void*> retired;
    bool cancelled = false;  // stopped since the last start: reads answer cancelled
    // The driver's last read ended an image with data: the next read answers the end.
    bool eof_pending = false;
    // A start began a scan that has not reported its end (nor was cancelled).
    bool scanning = false;
    // The current frame is 1-bit with the driver's 0 = black: its bytes are inverted.
    bool invert_bits = false;
    // A frame began and its end has not been answered; the bytes of it still to come (when the
    // driver said how many).
    bool frame_open = false;
    bool frame_size_known = false;
    uint64_t frame_left = 0;
    // Page-at-a-time front ends: the next start opens a run of starts (after the open or a
    // cancel), and the run so far is a one-sheet scan whose end a later start goes past.
    bool run_ended = true;
    bool one_sheet_run = false;
    // A fault the run met outside a start (a parameters call between pages took it from the
    // driver): the next start answers it and ends the run.
    int run_fault = 0;
    // Pages the driver had scanned that no read took, thrown away after a cancel.
    uint64_t pages_discarded = 0;
    // Pages of the current scan read to their end: what names the pages a cancel throws away.
    uint64_t pages_read = 0;

    ~device_record();
    void free_options();

    // Option key: below 0x8800 a SANE number, to 0xFFFF a fixed id, above a name pointer.
    option_record* find_option(uint64_t key);
    option_record* find_by_name(const std::string& name);
    option_record* find_by_number(int number);
    current_value* find_value(const std::string& name);
    bool is_master(const std::string& name) const;
    void add_master(const std::string& name, bool sorted);
};

inline bool key_is_name(uint64_t key) { return key > 0xFFFF; }
inline const char* key_name(uint64_t key) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(key));
}

}  // namespace qarn::sane
