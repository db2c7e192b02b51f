// The access layer's C++ interface to one opened scanner and to its scanned images, for the
// TWAIN data source, the client and their tests (the C entry points are in QarnSaneXY.h).
//
// The interfaces are an ABI between libraries: the order of the virtual operations is fixed and
// every slot below keeps its place (IRef's two operations first, then the interface's own).
// Option getters (slots 23 to 135) answer the number under which the scanner serves an option,
// or -1 when the opened device lacks it; QarnSaneInvoker.md maps the names other code has used
// for them to the names below.
#ifndef QARNSANEINVOKER_H
#define QARNSANEINVOKER_H

#include <sane/sane.h>

#include <cstdint>
#include <string>

// The driver's image record of an image event (QarnScannerQd.h).
struct scanner_image_record;

namespace qarn::sane {

// Reference counting shared by the interfaces: add_ref and release answer the new count (32-bit);
// the release that reaches 0 destroys the object. Objects are never deleted through the
// interface, so the destructor is not a slot.
class IRef {
public:
    virtual std::int32_t add_ref() = 0;
    virtual std::int32_t release() = 0;

protected:
    IRef() = default;
    IRef(const IRef&) = default;
    IRef& operator=(const IRef&) = default;
    ~IRef() = default;
};

// One scanned image, laid out as a complete BMP file when its format code is BMP (header,
// palette, bottom-up padded rows).
class IScanImg : public IRef {
public:
    virtual std::int32_t width() = 0;
    virtual std::int32_t line_bytes() = 0;
    virtual std::int32_t height() = 0;
    // Bits per pixel (depth x 3 for RGB).
    virtual std::int32_t depth() = 0;
    virtual std::int32_t channels() = 0;
    virtual std::int32_t dpi() = 0;
    // The SANE frame format: 0 grey, 1 RGB.
    virtual SANE_Frame type() = 0;
    // Total data bytes, 0 without data.
    virtual unsigned int bytes() = 0;
    virtual unsigned int header_size() = 0;
    // The bytes at offset; *length in: wanted, out: readable there. Null without data or past the
    // end.
    virtual unsigned char* data(unsigned long long offset, unsigned int* length) = 0;
    // Copies *length bytes from offset; a status, *length set to the bytes copied.
    virtual int read(void* buffer, unsigned long long* length, unsigned long long offset) = 0;
    // The data file's path when the data is file-backed, else "".
    virtual const char* file() = 0;
    virtual void keep_file(bool keep) = 0;
    virtual void copy_header(SANE_Parameters* parameters) = 0;
    // The image status: 0 normal, 1 double feed, 2 paper jam.
    virtual std::int32_t transfer_mechanism() = 0;
    virtual unsigned int bmp_file_size() = 0;
    // 0, or the error number of a failed open or write.
    virtual std::int32_t save_2_file(const char* path) = 0;

protected:
    ~IScanImg() = default;
};

// A window handle of the host (owner of dialogs and message boxes); null for none.
using window_handle = void*;

// Events of a scan (8 working, 12 finished, 0x1000 and up from the user interface and the queue).
using invoker_event_callback = void (*)(std::int32_t code, void* user_data);

// One value reported by get_value: flags 1 default, 2 current, 4 minimum, 8 maximum, 16 step;
// kind 0 single value, 1 list item, 2 range member. False stops the report.
using value_callback = bool (*)(void* value, std::int32_t flags, std::int32_t kind,
                                void* user_data);

// One fixed id of enum_fixed_ids; false stops the walk.
using fixed_id_callback = bool (*)(std::int32_t fixed_id, void* user_data);

// The driver's image conversion record, handed through to the driver unchanged.
struct image_conversion_record;

// Option kinds and flags answered by get_option_info.
enum option_info_type : std::int32_t {
    option_type_none = 0,
    option_type_bool = 1,
    option_type_int = 2,
    option_type_fixed = 3,
    option_type_string = 4,
};
enum option_info_flags : std::int32_t {
    option_flag_list = 1,
    option_flag_range = 2,
    option_flag_read_only = 256,
};

// Transfer mechanisms of take_first_image.
enum transfer_mechanism : std::int32_t {
    transfer_native = 0,
    transfer_file = 1,
    transfer_memory = 2,
};

// One opened scanner. Statuses are the driver's status codes unless said otherwise.
class ISaneInvoker : public IRef {
public:
    // 2 to 15: scanning and images.
    virtual std::int32_t start() = 0;
    virtual std::int32_t stop() = 0;
    virtual std::int32_t get_event() = 0;
    // A null callback unhooks: it returns once the calls already under way on other threads
    // have left the receiver.
    virtual void set_event_callback(invoker_event_callback callback, void* user_data) = 0;
    virtual bool has_image(std::int32_t wait_ms) = 0;
    // wait_ms -1: as long as the scan runs. Answers the number of queued images.
    virtual std::int32_t wait_image(std::int32_t wait_ms) = 0;
    // The caller owns the reference it gets; null when no image is queued.
    virtual IScanImg* take_first_image(std::int32_t mechanism) = 0;
    // 1 with the first queued image's parameters, byte count and dpi, else 0.
    virtual std::int32_t get_first_image_header(SANE_Parameters* parameters, std::uint32_t* bytes,
                                                std::int32_t* dpi) = 0;
    virtual bool discard_first_image() = 0;
    virtual bool is_online() = 0;
    virtual bool is_paper_on() = 0;
    virtual std::int32_t last_error() = 0;
    // The scan's final message (message true) or its title (false) into buffer; *length in:
    // capacity, out: needed with the terminator. Answers a Windows error code: 0, 87 for a null
    // length, 122 when the buffer is too small.
    virtual std::int32_t get_error_message(wchar_t* buffer, std::int32_t* length, bool message) = 0;
    virtual std::int32_t image_transferred(IScanImg* image) = 0;

    // 16 to 22: options. Each out pointer of get_option_info may be null.
    virtual bool get_option_info(std::int32_t id, std::int32_t* type, std::int32_t* flags,
                                 std::int32_t* size) = 0;
    virtual bool get_log(std::int32_t log_id, std::string* buffer) = 0;
    virtual bool get_value(std::int32_t id, value_callback callback, void* user_data) = 0;
    virtual std::int32_t set_value(std::int32_t id, void* value) = 0;
    virtual std::int32_t convert_image(image_conversion_record* record) = 0;
    virtual std::int32_t free_converted_image(void* data, std::uint32_t length) = 0;
    virtual std::int32_t enum_fixed_ids(fixed_id_callback callback, void* user_data) = 0;

    // 23 to 135: option getters, named after the option they serve ("ex" for the derived
    // options over a driver option or a driver io-control).
    // 23: option "color-correction"
    virtual std::int32_t get_option_id_color_correction() = 0;
    // 24: none: always -1
    virtual std::int32_t get_option_id_unused_24() = 0;
    // 25: option "is-multiout"
    virtual std::int32_t get_option_id_is_multiout() = 0;
    // 26: option "multiout-type"
    virtual std::int32_t get_option_id_multiout_type() = 0;
    // 27: option "mode"
    virtual std::int32_t get_option_id_mode() = 0;
    // 28: option "filter"
    virtual std::int32_t get_option_id_filter() = 0;
    // 29: option "is-rid-multiout-red"
    virtual std::int32_t get_option_id_is_rid_multiout_red() = 0;
    // 30: option "is-rid-answer-sheet-red"
    virtual std::int32_t get_option_id_is_rid_answer_sheet_red() = 0;
    // 31: option "is-erase-bkg"
    virtual std::int32_t get_option_id_is_erase_bkg() = 0;
    // 32: option "bkg-color-range"
    virtual std::int32_t get_option_id_bkg_color_range() = 0;
    // 33: option "sharpen"
    virtual std::int32_t get_option_id_sharpen() = 0;
    // 34: option "is-rid-morr"
    virtual std::int32_t get_option_id_is_rid_morr() = 0;
    // 35: option "is-rid-grid"
    virtual std::int32_t get_option_id_is_rid_grid() = 0;
    // 36: option "is-err-extension"
    virtual std::int32_t get_option_id_is_err_extension() = 0;
    // 37: option "is-noise-optimize"
    virtual std::int32_t get_option_id_is_noise_optimize() = 0;
    // 38: option "noise-size"
    virtual std::int32_t get_option_id_noise_size() = 0;
    // 39: option "paper"
    virtual std::int32_t get_option_id_paper() = 0;
    // 40: option "is-custom-area"
    virtual std::int32_t get_option_id_is_custom_area() = 0;
    // 41: option "tl-x"
    virtual std::int32_t get_option_id_tl_x() = 0;
    // 42: option "br-x"
    virtual std::int32_t get_option_id_br_x() = 0;
    // 43: option "tl-y"
    virtual std::int32_t get_option_id_tl_y() = 0;
    // 44: option "br-y"
    virtual std::int32_t get_option_id_br_y() = 0;
    // 45: option "is-size-check"
    virtual std::int32_t get_option_id_is_size_check() = 0;
    // 46: option "page"
    virtual std::int32_t get_option_id_page() = 0;
    // 47: option "blank-sensitivity"
    virtual std::int32_t get_option_id_blank_sensitivity() = 0;
    // 48: option "resolution"
    virtual std::int32_t get_option_id_resolution() = 0;
    // 49: option "image-quality"
    virtual std::int32_t get_option_id_image_quality() = 0;
    // 50: option "is-exchange"
    virtual std::int32_t get_option_id_is_exchange() = 0;
    // 51: option "is-split"
    virtual std::int32_t get_option_id_is_split() = 0;
    // 52: option "is-anti-skew"
    virtual std::int32_t get_option_id_is_anti_skew() = 0;
    // 53: option "is-custom-gamma"
    virtual std::int32_t get_option_id_is_custom_gamma() = 0;
    // 54: option "brightness"
    virtual std::int32_t get_option_id_brightness() = 0;
    // 55: option "contrast"
    virtual std::int32_t get_option_id_contrast() = 0;
    // 56: option "gamma"
    virtual std::int32_t get_option_id_gamma() = 0;
    // 57: option "is-erase-black-frame"
    virtual std::int32_t get_option_id_is_erase_black_frame() = 0;
    // 58: option "is-dark-sample"
    virtual std::int32_t get_option_id_is_dark_sample() = 0;
    // 59: option "text-threshold"
    virtual std::int32_t get_option_id_text_threshold() = 0;
    // 60: option "anti-noise-level"
    virtual std::int32_t get_option_id_anti_noise_level() = 0;
    // 61: option "margin"
    virtual std::int32_t get_option_id_margin() = 0;
    // 62: option "bkg-fill-mode"
    virtual std::int32_t get_option_id_bkg_fill_mode() = 0;
    // 63: option "is-anti-permeate"
    virtual std::int32_t get_option_id_is_anti_permeate() = 0;
    // 64: option "permeate-level"
    virtual std::int32_t get_option_id_permeate_level() = 0;
    // 65: option "is-rid-hole"
    virtual std::int32_t get_option_id_is_rid_hole() = 0;
    // 66: option "search-hole-range"
    virtual std::int32_t get_option_id_search_hole_range() = 0;
    // 67: option "is-fill-color"
    virtual std::int32_t get_option_id_is_fill_color() = 0;
    // 68: option "is-ultrosonic"
    virtual std::int32_t get_option_id_is_ultrosonic() = 0;
    // 69: option "is-staple"
    virtual std::int32_t get_option_id_is_staple() = 0;
    // 70: option "scan-mode"
    virtual std::int32_t get_option_id_scan_mode() = 0;
    // 71: option "scan-count"
    virtual std::int32_t get_option_id_scan_count() = 0;
    // 72: option "direction"
    virtual std::int32_t get_option_id_direction() = 0;
    // 73: option "is-rotate-bkg-180"
    virtual std::int32_t get_option_id_is_rotate_bkg_180() = 0;
    // 74: option "is-check-dog-ear"
    virtual std::int32_t get_option_id_is_check_dog_ear() = 0;
    // 75: option "dog-ear-size"
    virtual std::int32_t get_option_id_dog_ear_size() = 0;
    // 76: option "is-check-askew"
    virtual std::int32_t get_option_id_is_check_askew() = 0;
    // 77: option "askew-range"
    virtual std::int32_t get_option_id_askew_range() = 0;
    // 78: option "threshold"
    virtual std::int32_t get_option_id_threshold() = 0;
    // 79: option "is-photo-mode"
    virtual std::int32_t get_option_id_is_photo_mode() = 0;
    // 80: option "double-feed"
    virtual std::int32_t get_option_id_double_feed() = 0;
    // 81: option "is-wait-scan"
    virtual std::int32_t get_option_id_is_wait_scan() = 0;
    // 82: option "feed-strength"
    virtual std::int32_t get_option_id_feed_strength() = 0;
    // 83: option "time-to-sleep"
    virtual std::int32_t get_option_id_time_to_sleep() = 0;
    // 84: option "is-auto-strength"
    virtual std::int32_t get_option_id_is_auto_strength() = 0;
    // 85: option "feed-strength-value"
    virtual std::int32_t get_option_id_feed_strength_value() = 0;
    // 86: option "reverse-bw"
    virtual std::int32_t get_option_id_reverse_bw() = 0;
    // 87: option "negative"
    virtual std::int32_t get_option_id_negative() = 0;
    // 88: option "is-rid-hole-l"
    virtual std::int32_t get_option_id_is_rid_hole_l() = 0;
    // 89: option "search-hole-range-l"
    virtual std::int32_t get_option_id_search_hole_range_l() = 0;
    // 90: option "is-rid-hole-r"
    virtual std::int32_t get_option_id_is_rid_hole_r() = 0;
    // 91: option "search-hole-range-r"
    virtual std::int32_t get_option_id_search_hole_range_r() = 0;
    // 92: option "is-rid-hole-t"
    virtual std::int32_t get_option_id_is_rid_hole_t() = 0;
    // 93: option "search-hole-range-t"
    virtual std::int32_t get_option_id_search_hole_range_t() = 0;
    // 94: option "is-rid-hole-b"
    virtual std::int32_t get_option_id_is_rid_hole_b() = 0;
    // 95: option "search-hole-range-b"
    virtual std::int32_t get_option_id_search_hole_range_b() = 0;
    // 96: option "fold-type"
    virtual std::int32_t get_option_id_fold_type() = 0;
    // 97: option "discardblank"
    virtual std::int32_t get_option_id_discardblank() = 0;
    // 98: option "is-lens-dirty"
    virtual std::int32_t get_option_id_is_lens_dirty() = 0;
    // 99: option "maxsize-collect-height"
    virtual std::int32_t get_option_id_maxsize_collect_height() = 0;
    // 100: option "blank-edge-width"
    virtual std::int32_t get_option_id_blank_edge_width() = 0;
    // 101: option "source"
    virtual std::int32_t get_option_id_source() = 0;
    // 102: option "shadow-correction"
    virtual std::int32_t get_option_id_shadow_correction() = 0;
    // 103: option "auto-contrast"
    virtual std::int32_t get_option_id_auto_contrast() = 0;
    // 104: option "auto-threshold"
    virtual std::int32_t get_option_id_auto_threshold() = 0;
    // 105: option "remove-line"
    virtual std::int32_t get_option_id_remove_line() = 0;
    // 106: option "background-fill-color"
    virtual std::int32_t get_option_id_background_fill_color() = 0;
    // 107: option "background-fill-red"
    virtual std::int32_t get_option_id_background_fill_red() = 0;
    // 108: option "background-fill-green"
    virtual std::int32_t get_option_id_background_fill_green() = 0;
    // 109: option "background-fill-blue"
    virtual std::int32_t get_option_id_background_fill_blue() = 0;
    // 110: multi-output type code over "multiout-type"
    virtual std::int32_t get_option_id_ex_multiout_type() = 0;
    // 111: colour mode code over "mode"
    virtual std::int32_t get_option_id_ex_color_mode() = 0;
    // 112: colour mode code with list over "mode"
    virtual std::int32_t get_option_id_ex_color_mode_list() = 0;
    // 113: sharpen code over "sharpen"
    virtual std::int32_t get_option_id_ex_sharpen() = 0;
    // 114: paper size code over "paper"
    virtual std::int32_t get_option_id_ex_paper() = 0;
    // 115: landscape switch over "paper"
    virtual std::int32_t get_option_id_ex_paper_landscape() = 0;
    // 116: auto-size switch over "paper"
    virtual std::int32_t get_option_id_ex_paper_auto_size() = 0;
    // 117: maximum-size auto-crop switch over "paper"
    virtual std::int32_t get_option_id_ex_paper_max_size_crop() = 0;
    // 118: text direction angle over "direction"
    virtual std::int32_t get_option_id_ex_text_direction() = 0;
    // 119: duplex switch over "page"
    virtual std::int32_t get_option_id_ex_duplex() = 0;
    // 120: convex-polygon fill switch over "bkg-fill-mode"
    virtual std::int32_t get_option_id_ex_fill_convex_polygon() = 0;
    // 121: skip-blank-page switch over "page"
    virtual std::int32_t get_option_id_ex_discard_blank_page() = 0;
    // 122: skip-blank-receipt switch over "page"
    virtual std::int32_t get_option_id_ex_discard_blank_receipt() = 0;
    // 123: fold switch over "page"
    virtual std::int32_t get_option_id_ex_page_fold() = 0;
    // 124: colour drop code over "filter"
    virtual std::int32_t get_option_id_ex_color_drop() = 0;
    // 125: colour enhancement code over "filter"
    virtual std::int32_t get_option_id_ex_color_enhance() = 0;
    // 126: compression code (driver io-control)
    virtual std::int32_t get_option_id_ex_compression() = 0;
    // 127: final image file format code (driver io-control)
    virtual std::int32_t get_option_id_ex_image_format() = 0;
    // 128: serial number text (driver io-control)
    virtual std::int32_t get_option_id_ex_serial_number() = 0;
    // 129: wait-scan switch (driver io-control)
    virtual std::int32_t get_option_id_ex_wait_scan() = 0;
    // 130: punch-hole removal switch (driver io-control)
    virtual std::int32_t get_option_id_ex_hole_removal() = 0;
    // 131: device text 0x0C0DE11C (driver io-control)
    virtual std::int32_t get_option_id_ex_device_text() = 0;
    // 132: sleep level (driver io-control)
    virtual std::int32_t get_option_id_ex_sleep_level() = 0;
    // 133: firmware version text (driver io-control)
    virtual std::int32_t get_option_id_ex_firmware_version() = 0;
    // 134: IP address text (driver io-control)
    virtual std::int32_t get_option_id_ex_ip_address() = 0;
    // 135: none: always -1
    virtual std::int32_t get_option_id_unused_135() = 0;

    // 136 to 144: user interface and settings.
    virtual bool ui_reserved() = 0;
    // True when a settings dialog is shown; false when there is none to show, so that no scan
    // or close code will come from one.
    virtual bool ui_show_setting(window_handle parent, bool with_scan) = 0;
    virtual bool ui_show_progress(window_handle parent, bool show) = 0;
    virtual std::int32_t ui_hide() = 0;
    virtual bool has_ui() = 0;
    virtual void set_transfer_mechanism(std::int32_t mechanism) = 0;
    virtual void set_compression(std::int32_t compression, std::int64_t detail) = 0;
    // *length in: capacity, out: the text's length (or what is needed).
    virtual std::int32_t get_config(char* buffer, std::uint32_t* length) = 0;
    virtual std::int32_t apply_config(const char* text, std::uint32_t length) = 0;

protected:
    ~ISaneInvoker() = default;
};

// The table of the layer's SANE-style routines handed to the settings user interface library, so
// that its dialogs list devices and read and write options without linking the layer. Entries 13
// and 14 (init and exit) stay null.
struct SaneEntryTable {
    SANE_Status (*get_devices)(const SANE_Device*** device_list, SANE_Bool local_only);
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle);
    void (*close)(SANE_Handle handle);
    const SANE_Option_Descriptor* (*get_option_descriptor)(SANE_Handle handle, SANE_Int option);
    SANE_Status (*control_option)(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                  void* value, SANE_Int* info);
    SANE_Status (*get_parameters)(SANE_Handle handle, SANE_Parameters* params);
    SANE_Status (*start)(SANE_Handle handle);
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length);
    void (*cancel)(SANE_Handle handle);
    SANE_Status (*set_io_mode)(SANE_Handle handle, SANE_Bool non_blocking);
    SANE_Status (*get_select_fd)(SANE_Handle handle, SANE_Int* fd);
    SANE_String_Const (*strstatus)(SANE_Status status);
    SANE_Status (*io_control)(SANE_Handle handle, unsigned int code, void* data,
                              unsigned int* length);
    SANE_Status (*init)(SANE_Int* version_code, SANE_Auth_Callback authorize);
    void (*exit)();
};

// One scanner offered to the user's choice (132 bytes): id from 1, name, serial number.
struct device_choice_record {
    std::int32_t id;
    char name[64];
    char serial[64];
};
static_assert(sizeof(device_choice_record) == 132, "device choice records are 132 bytes");

// The settings user interface library (libQarnTwainUI.so in the layer's folder), bound by name.
// UI codes it raises through ui_event_callback: 1 progress closed, 2 stop, 3 scan, 4 OK, 5
// cancel. The progress callback it hands back receives 8 working, 10 image received, 12 finished
// and 15 image transferred.
using ui_event_callback = std::int32_t (*)(std::int32_t code, void* context);
using progress_notify_func = void (*)(std::int32_t event, void* data, std::int32_t value,
                                      void* context);

namespace ui_exports {
// Answers the chosen record's id, -1 for none.
using choose_scanner = std::int32_t (*)(const device_choice_record* records, std::int32_t count);
// Applies the library's current scheme of the device; answers its name (freed by twain_ui_free).
using apply_current_config = char* (*)(const char* device_name, SANE_Handle handle,
                                       const SaneEntryTable* table);
using show_setting_ui = std::int32_t (*)(SANE_Handle handle, window_handle parent,
                                         const SaneEntryTable* table, const char* device_name,
                                         bool with_scan, ui_event_callback callback, void* context,
                                         progress_notify_func* notify, void** notify_context);
using show_progress_ui = std::int32_t (*)(window_handle parent, ui_event_callback callback,
                                          void* context, progress_notify_func* notify,
                                          void** notify_context);
// icon: 1 information, 2 warning, 3 critical, 4 question; buttons 1: Yes and No, else OK.
using show_messagebox_ui = std::int32_t (*)(window_handle parent, std::int32_t icon,
                                            const char* title, const char* text,
                                            std::int32_t buttons);
// flags: 1 progress, 2 settings, 4 message box, 8 abnormal-image dialog; -1 all and teardown.
using close_ui = std::int32_t (*)(std::int32_t flags);
using twain_ui_free = void (*)(void* text);
// 0 when the scheme text was applied.
using apply_given_config = std::int32_t (*)(const char* text, SANE_Handle handle,
                                            const SaneEntryTable* table);
using get_config_content = char* (*)(const char* device_name, std::int32_t flag);
using pump_ui_message = std::int32_t (*)(void* message);
// 0: discard the abnormal image; other: keep it.
using abnormal_image = std::int32_t (*)(const ::scanner_image_record* image);
// which: 1 progress, 2 settings, 4 message box; null when that window is not open.
using get_ui_handle = window_handle (*)(std::int32_t which);
}  // namespace ui_exports

// The layer's exports for the TWAIN data source, bound by name from libQarnSaneXY.so.
namespace ds_exports {
// The parameter block goes to the SANE-style layer's init; 0, or 3 when already initialised
// through the SANE calls. The data sources of a process share the layer: once started, a
// further initialize only counts one more user (0), and each uninitialize one less; the last
// ends the layer.
using initialize = std::int32_t (*)(void* parameter_block);
// device_id: USB vendor id << 16 | product id. Non-zero when a matching device is attached.
using is_scanner_online = std::int32_t (*)(std::uint32_t device_id);
// 0 and a scanner holding one reference, or the error and a null *invoker.
using open_scanner = std::int32_t (*)(std::uint32_t device_id, ISaneInvoker** invoker,
                                      bool show_message);
using uninitialize = std::int32_t (*)(void* unused);
}  // namespace ds_exports

}  // namespace qarn::sane

// The exports themselves (the data source binds them by name instead of linking).
#define QARN_SANE_DS_API extern "C" __attribute__((visibility("default")))
QARN_SANE_DS_API std::int32_t initialize(void* parameter_block);
QARN_SANE_DS_API std::int32_t is_scanner_online(std::uint32_t device_id);
QARN_SANE_DS_API std::int32_t open_scanner(std::uint32_t device_id,
                                           qarn::sane::ISaneInvoker** invoker, bool show_message);
QARN_SANE_DS_API std::int32_t uninitialize(void* unused);

#endif  // QARNSANEINVOKER_H
