// Two code-to-text tables of the capability handlers: the texts are the scanner options' values
// in the default language (UTF-8), which name the values whatever language the user has. The
// scanner shows them in the user's language: compare and write them through in_access_language
// (loader.h), never as they stand.
#ifndef QARN_TWAINDS_TABLES_H
#define QARN_TWAINDS_TABLES_H

#include <cstdint>

namespace qarn::twain {

struct camera_side_row {
    std::uint16_t code;  // TWCS_TOP, TWCS_BOTTOM, TWCS_BOTH of CAP_CAMERASIDE
    const char* text;    // a value of the scanner's page option
};
extern const camera_side_row camera_side_table[3];

struct power_save_time_row {
    std::int32_t code;
    const char* text;  // row 3 matches only an empty text
};
extern const power_save_time_row power_save_time_table[8];

}  // namespace qarn::twain

#endif
