// The Tesseract engine's data folder and the files it reads from it for a run, which the OCR
// library, the OCR kit and the application's command-line run check with the registry's trust
// rule before the engine reads any: the engine obeys the settings a data file holds.
#ifndef QARNBASE_CORE_TESSDATA_FILES_H
#define QARNBASE_CORE_TESSDATA_FILES_H

#include <string>
#include <vector>

namespace qarn::base {

// Debian's data folder, the default.
constexpr const char* default_tessdata_folder = "/usr/share/tesseract-ocr/5/tessdata/";

// The data folder a setting names ("\\" read as "/"), ending with "/": the default for an empty
// setting or for a folder that fails the trust rule (why then says why, when asked); a missing
// folder stays named, and the engine fails to start.
std::string tessdata_folder_of(const std::string& setting, std::string* why = nullptr);

// The language data of the languages ("chi_sim+eng"): "<language>.traineddata" each, none for
// a left-out "~language".
std::vector<std::string> tessdata_language_files(const std::string& languages);

// The languages among these ("osd+chi_sim+eng") whose data the folder lacks, joined by "+" in
// the same order; empty when it holds them all. The engine fails to start without them.
std::string missing_tessdata_languages(const std::string& folder, const std::string& languages);

// The font the PDF renderer embeds.
constexpr const char* tessdata_pdf_font = "pdf.ttf";

}  // namespace qarn::base

#endif
