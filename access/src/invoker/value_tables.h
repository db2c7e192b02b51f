// The tables that turn the codes, switches and angles of the TWAIN side into the list texts of
// the driver's options, and back. The tables hold default-language texts; every text a look-up
// answers is in the current language, and texts given to a look-up are the driver's texts in
// the current language.
#pragma once

#include <cstdint>
#include <string>

namespace qarn::sane::value_tables {

// Fixed texts the handlers compare with or write (default language).
namespace texts {
extern const char* const continuous_scan;   // "scan-mode": scan until the feeder is empty
extern const char* const scan_given_count;  // "scan-mode": scan the given number of sheets
extern const char* const paper_match_original;
extern const char* const paper_a4;
extern const char* const paper_a4_landscape;
extern const char* const paper_max_size;
extern const char* const paper_max_size_crop;
extern const char* const page_duplex;
extern const char* const page_simplex;
extern const char* const page_front;
extern const char* const page_skip_blank;
extern const char* const page_skip_blank_receipt;
extern const char* const page_fold;
extern const char* const fill_convex;
extern const char* const fill_concave;
}  // namespace texts

// A default-language text in the current language.
std::string current(const char* default_text);

// Colour mode: the single form answers -1 and "24-bit colour" for what it does not know, the
// list form 2572 (automatic colour) and its text.
std::int32_t color_code(const std::string& text);
std::string color_text(std::int32_t code);
std::int32_t color_code_list(const std::string& text);
std::string color_text_list(std::int32_t code);

// Multi-output type; -1 for an unknown text, false for an unknown code.
std::int32_t multiout_code(const std::string& text);
bool multiout_text(std::int32_t code, std::string& text);

// Sharpen; unknown texts give 0, unknown codes the text of 0.
std::int32_t sharpen_code(const std::string& text);
std::string sharpen_text(std::int32_t code);

// Paper size. A landscape text gives the code of its portrait size; -1 when unknown. Code 0
// stands for "match the original size"; false for a code without a text.
std::int32_t paper_code(const std::string& text);
bool paper_text(std::int32_t code, std::string& text);
// Whether a paper text is one of the landscape sizes, and the other text of its pair.
bool is_landscape(const std::string& text);
bool landscape_counterpart(const std::string& text, std::string& other);

// Colour drop and colour enhancement share the "filter" option: the code of a text and the
// table it came from (an unknown text: 0, enhancement).
struct filter_code {
    std::int32_t code;
    bool drop;
};
filter_code filter_lookup(const std::string& text);
std::string drop_text(std::int32_t code);
std::string enhance_text(std::int32_t code);

// TWAIN language codes: 41 Simplified Chinese, 43 Traditional Chinese, 2 English. An unknown
// text gives 41; language_text answers false for an unknown code.
std::int32_t language_code(const std::string& text);
bool language_text(std::int32_t code, std::string& text);

// Text direction as an angle in degrees; automatic is 123.456.
constexpr float direction_automatic = 123.456f;
float direction_angle(const std::string& text);
std::string direction_text(float angle);

}  // namespace qarn::sane::value_tables
