// Helpers of the option tests: a scanner family that records what the handlers ask of it, the
// shipped schemas, log capture, temporary folders and value buffers.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "api/util/driver_log.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/option_host.h"
#include "scanner/options/scanner_option_set.h"
#include "test_support/log_capture.h"
#include "test_support/temp_folder.h"

namespace qarn::test {

class fake_option_host : public option_host {
public:
    uint32_t pid = PID_T74_B;
    option_device_traits traits;
    // Status the family answers for colour mode, paper and resolution changes.
    uint32_t color_status = 0, paper_status = 0, resolution_status = 0;
    int feed_mode = -1;
    std::vector<std::string> calls;
    std::string help_path;
    std::vector<std::string> opened;
    std::string serial = "SN-0001";
    int paper_on = 0;

    uint32_t option_product_id() override { return pid; }
    option_device_traits option_traits() override { return traits; }
    uint32_t on_color_mode_changed(int& mode) override {
        calls.push_back("color:" + std::to_string(mode));
        return color_status;
    }
    uint32_t on_paper_changed(int& paper) override {
        calls.push_back("paper:" + std::to_string(paper));
        return paper_status;
    }
    uint32_t on_resolution_changed(int& dpi) override {
        calls.push_back("dpi:" + std::to_string(dpi));
        return resolution_status;
    }
    uint32_t on_source_changed(int& source) override {
        calls.push_back("source:" + std::to_string(source));
        return 0;
    }
    uint32_t get_feed_mode(int& mode) override {
        mode = feed_mode;
        return feed_mode < 0 ? SCANNER_ERR_DEVICE_NOT_SUPPORT : 0;
    }
    uint32_t set_double_feed_calls = 0;
    uint32_t on_double_feed_changed(bool go_on) override {
        calls.push_back(std::string("double-feed:") + (go_on ? "1" : "0"));
        return 0;
    }
    uint32_t set_sleep_time(int seconds) override {
        calls.push_back("sleep:" + std::to_string(seconds));
        return 0;
    }
    void set_text_direction_detection(bool on) override {
        calls.push_back(std::string("text-direction:") + (on ? "1" : "0"));
    }
    std::string help_manual_path() override { return help_path; }
    bool open_document(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    std::string get_serial_number() override { return serial; }
    uint32_t get_paper_on(int& on) override {
        on = paper_on;
        return 0;
    }
    bool called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
};

// The device facts with every firmware feature present.
option_device_traits all_features();

// Text of one of the shipped schemas as the driver carries it.
std::string shipped_schema(uint16_t id);
// Reads a file of the source tree (relative to QARN_SOURCE_DIR).
std::string source_file(const std::string& relative);

// Value buffers for setting_dispatch.
struct value_buffer {
    std::vector<char> bytes;
    unsigned length = 0;
    static value_buffer text(const std::string& t, size_t size = 256);
    static value_buffer integer(int32_t v);
    static value_buffer real(double v);
    static value_buffer boolean(bool v);
    std::string as_text() const { return std::string(bytes.data()); }
    int32_t as_int() const {
        int32_t v;
        std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
    double as_real() const {
        double v;
        std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
    bool as_bool() const { return bytes[0] != 0; }
    void* data() { return bytes.data(); }
};

uint32_t set_text(scanner_option_set& o, const char* name, const std::string& text,
                  std::string* out = nullptr);
uint32_t set_int(scanner_option_set& o, const char* name, int32_t v, int32_t* out = nullptr);
uint32_t set_bool(scanner_option_set& o, const char* name, bool v, bool* out = nullptr);
uint32_t set_real(scanner_option_set& o, const char* name, double v, double* out = nullptr);
// "cur" of the option as text (language ids turned into the current language's text).
std::string cur_of(scanner_option_set& o, const char* name);
// The texts of a string option's list in the current language.
std::vector<std::string> list_of(scanner_option_set& o, const char* name);

// A settings override file (.hsc) holding `text`: header, size, check words and the Base64
// payload. `check_a` and `check_b` split the check as A XOR B.
std::vector<uint8_t> hsc_image(const std::string& text, uint32_t check_b = 0x12345678u);

}  // namespace qarn::test
