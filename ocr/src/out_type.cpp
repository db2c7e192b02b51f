// The output type that a file name asks for.
#include <strings.h>

#include <cstring>

#include "QarnImgProc.h"

namespace {

struct suffix_type {
    const char* suffix;
    LumoUInt type;
};

// In the order the suffixes are tried.
constexpr suffix_type suffix_types[] = {
    {".pdf", OCR_OUT_PDF}, {".rtf", OCR_OUT_RTF},   {".xls", OCR_OUT_XLS}, {".txt", OCR_OUT_TXT},
    {".ofd", OCR_OUT_OFD}, {".ppt", OCR_OUT_PPT},   {".doc", OCR_OUT_DOC}, {".csv", OCR_OUT_CSV},
    {".xml", OCR_OUT_XML}, {".html", OCR_OUT_HTML},
};

}  // namespace

LUMOIMGPROC_API LumoUInt GetOcrOutTypeFromFileName(const char* fileName, LumoUInt* outType) {
    if (!outType) return LUMO_ERR_INVALID_ARG;
    *outType = OCR_OUT_FROM_NAME;
    // Only the last dot counts, so "a.pdf.txt" is text. A dot in a folder name, as in "/a.b/out",
    // gives ".b/out", which matches no suffix.
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot) return LUMO_OK;
    for (const suffix_type& entry : suffix_types) {
        // The whole rest of the name must match, whatever its case: ".PDF" fits, ".docx" does not.
        if (strcasecmp(dot, entry.suffix) == 0) {
            *outType = entry.type;
            break;
        }
    }
    return LUMO_OK;
}
