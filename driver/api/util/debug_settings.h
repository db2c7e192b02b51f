// The debug.cfg keys the driver reads, each with its default and the rules for odd values.
// Every call reads the file afresh; callers read a key once and keep the value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qarn {

// [language] code-page: the code page to switch to; none when missing or empty.
std::optional<int> cfg_language_code_page();
// [language] <executable file name>: the host's code page; 20127 when missing or empty.
int cfg_language_host_code_page(const std::string& executable);
// [time] adjust: the time-zone correction, off only for exactly "no".
bool cfg_time_adjust();
// [devs_name] name: the model preferred among device-table rows with equal ids.
std::string cfg_devs_name();
// [run] thread-to: milliseconds a new thread has to report that it runs (below 1000: 2000).
uint32_t cfg_thread_start_timeout_ms();
// [func] no-paper-chk: "1" skips the paper-present check at the start of a scan.
bool cfg_no_paper_check();
// [func] extra-eof: the extra empty read at the end of an image, off only for "0".
bool cfg_extra_eof();
// [func] wait-paper-freq: milliseconds between paper checks (1000; below 500 ignored).
uint32_t cfg_wait_paper_freq_ms();
// [func] wait-paper-recheck: milliseconds before the confirming check (2000; below 1000 ignored).
uint32_t cfg_wait_paper_recheck_ms();
// [cancel] discard_img: whether images still queued at a cancel are dropped; a host named
// exactly "xsane" always drops them.
bool cfg_discard_image_on_cancel(const std::string& executable);
// [mem] max_img: megabytes of image data a scanner may hold (600; below 1 the default). None
// for a value that is not a number (an error of the scanner's construction).
std::optional<int64_t> cfg_max_image_memory_mb();
// [mem] wait: seconds to wait for memory use to drop (60; below 0 the default); none when
// not a number.
std::optional<int64_t> cfg_memory_wait_seconds();
// [upgrade] max-packet: firmware upgrade packet size (400; 0 or less, or above 32767, the
// default); none when not a number.
std::optional<int64_t> cfg_upgrade_max_packet();
// [image] line-align: row padding of finished images in bytes (1; below 1 gives 1, above
// max_line_align the default); none when not a number.
std::optional<int64_t> cfg_line_align();
constexpr int64_t max_line_align = 4096;  // above it: the default
// [debug] jsonof: file the option schema text is written to on every load (empty: none).
std::string cfg_schema_dump_path();
// [low_config_pc] low_pc: "1" marks a low-powered PC.
bool cfg_low_power_pc();
// [cpu] advanced: the processor's advanced instruction paths, off only for "0".
bool cfg_cpu_advanced();
// [path] final_img: folder of the scanner's temporary images (default <local data>/imgs).
std::string cfg_temp_image_folder();
// [test] packets-err: "1" makes the end-of-scan image count check fail.
bool cfg_test_packets_error();
// [opencv] speed-first: "1" switches the image library's optimised paths on.
bool cfg_opencv_speed_first();

// The decimal-prefix conversion of the settings readers: leading digits (after an optional
// sign) or 0.
int64_t decimal_prefix(const std::string& text);
// A whole text that is a decimal number; none otherwise.
std::optional<int64_t> strict_integer(const std::string& text);

}  // namespace qarn
