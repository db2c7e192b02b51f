// A scanner's options behind an entry table, for the dialogs' tests: a few descriptors of each
// kind with values the test reads and sets, and the scanner's answers (refusal, adjustment).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "QarnSaneInvoker.h"

namespace qarn::sane::test {

// Option numbers of the fake scanner (1 the first group).
enum fake_option : int {
    opt_group_basic = 1,
    opt_colour = 2,       // string list: "24位彩色", "256级灰度", "黑白"
    opt_resolution = 3,   // int range 100..600 step 1; set values are rounded to 50
    opt_brightness = 4,   // int range 0..255 step 1
    opt_duplex = 5,       // bool
    opt_gamma = 6,        // fixed range 0.01..5.00 step 0.01
    opt_paper = 7,        // string list "A4", "A5"
    opt_custom_area = 8,  // bool "is-custom-area"
    opt_tl_x = 9,
    opt_tl_y = 10,
    opt_br_x = 11,
    opt_br_y = 12,
    opt_group_more = 13,
    opt_threshold = 14,  // int range 0..1000; 999 is refused (status 4)
    opt_count = 15,
};

struct fake_scanner {
    std::mutex lock;
    std::int32_t ints[opt_count] = {};
    std::string strings[opt_count];
    int sets = 0;  // control_option set calls
};

fake_scanner& fake();
// Resets every value to its default.
void reset_fake();
const SaneEntryTable* fake_table();
SANE_Handle fake_handle();

}  // namespace qarn::sane::test
