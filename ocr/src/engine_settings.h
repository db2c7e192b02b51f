// Where the engines are and how they run: values of the registry stand-in (section
// "Software\TERVANAScan"). The Tesseract data folder and text languages default to Debian's data
// folder and a choice by the ANSI code page; the two closed engines' files to places beside this
// library.
#pragma once

#include <string>

#include "qarnbase_core/tessdata_files.h"

namespace qarn::ocr {

using base::default_tessdata_folder;

// The data folder ("TessdataPath"), ending with "/"; it holds the "osd" data, the language data
// and the PDF renderer's pdf.ttf. A folder others may change gives the default one.
std::string tessdata_folder();

// The text languages ("TesseractLanguages"), e.g. "chi_sim+eng".
std::string text_languages();

// The host program of the vendor's engine ("OcrHostPath"), by default
// "<library folder>OcrHost/OcrHost".
std::string host_program_path();

// The Pellam SDK library ("PellamPath"), by default "<library folder>pellanOCRdetect.so".
std::string pellam_library_path();

// How long a host may stay silent before it is told to stop and then ended
// ("OcrHostIdleSeconds", whole seconds above 0; default 120).
constexpr int default_host_idle_seconds = 120;
int host_idle_seconds();

// The default languages of a code page: 936 "chi_sim+eng", 950 "chi_tra+eng", 1258 "vie+eng",
// else "eng".
const char* default_text_languages(unsigned code_page);

}  // namespace qarn::ocr
