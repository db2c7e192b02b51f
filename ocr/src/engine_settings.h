// Where the Tesseract engine finds its data and which languages it reads text in: values of the
// registry stand-in (section "Software\TERVANAScan"), with Debian's data folder and a language
// choice by the ANSI code page when they are absent.
#pragma once

#include <string>

namespace qarn::ocr {

constexpr const char* default_tessdata_folder = "/usr/share/tesseract-ocr/5/tessdata/";

// The data folder ("TessdataPath"), ending with "/"; it holds the "osd" data, the language data
// and the PDF renderer's pdf.ttf.
std::string tessdata_folder();

// The text languages ("TesseractLanguages"), e.g. "chi_sim+eng".
std::string text_languages();

// The default languages of a code page: 936 "chi_sim+eng", 950 "chi_tra+eng", 1258 "vie+eng",
// else "eng".
const char* default_text_languages(unsigned code_page);

}  // namespace qarn::ocr
