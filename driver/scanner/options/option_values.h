// Option value texts and their codes: every text option's values travel as texts (the built-in
// Simplified Chinese text, or its translation into the current language) and live inside the
// driver as small codes. The texts of the current language come from the process-wide tables
// of api/util/option_texts.h, which a language change refills as a whole.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

namespace option_values {

// Text -> code. `text` is compared with the current language's texts; an unknown text gives
// the table's fallback code and is itself replaced by the fallback entry's text. `found` (may
// be null) says whether the text matched.
int color_mode(std::string& text, bool* found = nullptr);
int multiout_type(std::string& text, bool* found = nullptr);
int filter(std::string& text, bool* found = nullptr);
int paper(std::string& text, bool* found = nullptr);
int page(std::string& text, bool* found = nullptr);  // "正面" counts as "单面"
int sharpen(std::string& text, bool* found = nullptr);
int bkg_fill_mode(std::string& text, bool* found = nullptr);
int scan_mode(std::string& text, bool* found = nullptr);
int direction(std::string& text, bool* found = nullptr);
int permeate_level(std::string& text, bool* found = nullptr);
int image_quality(std::string& text, bool* found = nullptr);
int feed_strength(std::string& text, bool* found = nullptr);
int fold_type(std::string& text, bool* found = nullptr);
// Sleep text -> seconds; -1 for never (also for an unknown text).
int sleep_seconds(std::string& text, bool* found = nullptr);
// Double-feed handling: bit 0 go on scanning, bit 1 keep the double-fed image. 0 and found
// false for an unknown text (which is left as it is).
int double_feed(const std::string& text, bool* found = nullptr);

// Code -> text in the current language; a code outside the table gives the table's first
// entry (paper "A4", page "双面", image quality the entry of -1).
std::string color_mode_text(int code);
std::string multiout_type_text(int code);
std::string paper_text(int code);
std::string page_text(int code, bool single_is_front);
std::string sharpen_text(int code);
std::string direction_text(int code);
std::string feed_strength_text(int code);
std::string image_quality_text(int code);
std::string double_feed_text(int code);
// The first sleep entry whose seconds are at least `seconds`; "不休眠" above four hours.
std::string sleep_text(int seconds);

bool double_feed_goes_on(int code);
bool double_feed_keeps_image(int code);
bool is_landscape_paper(int code);
// Paper size in mm by paper code (the "paper" option's code, as in the settings word); A3 for
// codes without a size. io-control's paper sizes and the image information before a scan
// answer from it.
void paper_size_mm(int code, int& width, int& height);

// The current language's text of a built-in Simplified Chinese text (the text itself when it
// has no translation).
std::string current_text(const char* canonical);
// A current-language text back to the built-in language (itself when unknown).
std::string canonical_text(const std::string& text);

}  // namespace option_values

}  // namespace qarn
