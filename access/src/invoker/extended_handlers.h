// The handlers of the derived ("extended") options of the scanner object: each one shows one
// driver option (its base option) in a TWAIN-shaped form (a code, a switch, an angle), or a
// device value that only a driver io-control gives; and the reporting of values through the
// data source's value callback, which get_value shares.
#pragma once

#include <cstdint>
#include <string>

#include "invoker/scanner_options.h"

namespace qarn::sane {

// Value flags and kinds of the value callback.
enum : std::int32_t {
    value_default = 1,
    value_current = 2,
    value_minimum = 4,
    value_maximum = 8,
    value_step = 16,
    kind_single = 0,
    kind_list_item = 1,
    kind_range_member = 2,
};

// One report to the value callback.
class value_reporter {
public:
    value_reporter(value_callback callback, void* user_data)
        : callback_(callback), user_data_(user_data) {}

    bool emit(void* value, std::int32_t flags, std::int32_t kind) const {
        return callback_(value, flags, kind, user_data_);
    }
    // A list item flagged current and default by equality.
    template <class T>
    bool item(T value, const T& current, const T& def) const {
        std::int32_t flags =
            (value == current ? value_current : 0) | (value == def ? value_default : 0);
        return emit(&value, flags, kind_list_item);
    }
    // The current value with flags 3 when it is the default, else the current value and, when
    // the callback goes on, the default.
    template <class T>
    void single(T current, T def) const {
        if (current == def) {
            emit(&current, value_current | value_default, kind_single);
            return;
        }
        if (emit(&current, value_current, kind_single)) emit(&def, value_default, kind_single);
    }
    // Current, default, minimum, maximum, step, while the callback goes on.
    template <class T>
    void range(T current, T def, T minimum, T maximum, T step) const {
        if (!emit(&current, value_current, kind_range_member)) return;
        if (!emit(&def, value_default, kind_range_member)) return;
        if (!emit(&minimum, value_minimum, kind_range_member)) return;
        if (!emit(&maximum, value_maximum, kind_range_member)) return;
        emit(&step, value_step, kind_range_member);
    }

private:
    value_callback callback_;
    void* user_data_;
};

// A text of at most `capacity` bytes from a buffer that may lack its terminator.
std::string bounded_text(const char* buffer, size_t capacity);

// Getter positions of the derived options, and the driver io-controls behind some of them.
namespace ex_position {
enum : int {
    hole_removal_switch = 65,  // only on devices without "is-rid-hole"
    hole_search_range = 66,
    multiout_type = 110,
    color_mode = 111,
    color_mode_list = 112,
    sharpen = 113,
    paper = 114,
    paper_landscape = 115,
    paper_auto_size = 116,
    paper_max_size_crop = 117,
    text_direction = 118,
    duplex = 119,
    fill_convex_polygon = 120,
    discard_blank_page = 121,
    discard_blank_receipt = 122,
    page_fold = 123,
    color_drop = 124,
    color_enhance = 125,
    compression = 126,
    image_format = 127,
    serial_number = 128,
    wait_scan = 129,
    hole_removal = 130,
    device_text = 131,
    sleep_level = 132,
    firmware_version = 133,
    ip_address = 134,
};
}  // namespace ex_position

// The handler of the derived option at a getter position; null for a position without one.
extended_handler extended_handler_for(int position);
// Bytes of the value a set hands to the handler at a position: 1 for the switches (a bool), 4
// for codes, levels and angles.
size_t extended_value_size(int position);

}  // namespace qarn::sane
