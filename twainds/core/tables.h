// Two code-to-text tables of the capability handlers. Their texts are values of the scanner's
// options as the access layer shows them: written here in the default language (UTF-8), and
// translated once, where the access layer is started in the user's language (the loader calls
// translate_tables), so that every comparison and every value written meets the scanner's own
// texts without translating them again.
#ifndef QARN_TWAINDS_TABLES_H
#define QARN_TWAINDS_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::twain {

struct camera_side_row {
    std::uint16_t code;  // TWCS_TOP, TWCS_BOTTOM, TWCS_BOTH of CAP_CAMERASIDE
    std::string text;    // a value of the scanner's page option
};
// Front, back, both.
std::vector<camera_side_row> camera_side_table();

struct power_save_time_row {
    std::int32_t code;
    std::string text;  // row 3 matches only an empty text
};
std::vector<power_save_time_row> power_save_time_table();

// Puts both tables into the language `translate` gives a default-language text in; null puts
// them back into the default language (no access layer loaded).
void translate_tables(std::string (*translate)(const char* default_text));

}  // namespace qarn::twain

#endif
