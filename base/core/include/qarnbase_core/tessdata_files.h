// The files the Tesseract engine reads from its data folder for a run, which the OCR library,
// the OCR kit and the application's command-line run check with the registry's trust rule
// (data_distrust_reason) before the engine reads any: the settings a data file holds are obeyed.
#ifndef QARNBASE_CORE_TESSDATA_FILES_H
#define QARNBASE_CORE_TESSDATA_FILES_H

#include <string>
#include <vector>

namespace qarn::base {

// The language data of the languages ("chi_sim+eng"): "<language>.traineddata" each, none for
// a left-out "~language".
std::vector<std::string> tessdata_language_files(const std::string& languages);

// The font the PDF renderer embeds.
constexpr const char* tessdata_pdf_font = "pdf.ttf";

}  // namespace qarn::base

#endif
