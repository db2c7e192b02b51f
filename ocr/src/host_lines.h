// The lines the OCR host writes on its standard error, each after a lone "\n":
// "PROGRESS: %d", "RESULT: %s" (the whole recognised text, line breaks included, to the end of
// the output) and "ANGLE: %d". The output arrives in pieces of any size; the reader joins them.
#pragma once

#include <cstddef>
#include <string>

#include "QarnImgProc.h"

namespace qarn::ocr {

// What the lines of one run carry to the caller.
struct OcrHostLineTargets {
    LumoOCRProgressFunc progress = nullptr;  // called once per PROGRESS line, may be null
    void* param = nullptr;
    std::string* result = nullptr;  // everything after "RESULT:"
    int* angle = nullptr;
};

// The most text a RESULT line brings in: the host's 20 MiB buffer; anything past it is dropped.
constexpr size_t max_host_result = 20u * 1024 * 1024;

// Parses the one complete line at text (up to end, which ends the line or the output) and gives
// the position of the next line, or end. A line without a known keyword is skipped.
const char* ParseOcrHostLine(const char* text, const char* end, const OcrHostLineTargets& to);

// Joins the pieces of the output and hands each complete line to ParseOcrHostLine; once
// "RESULT:" is seen, every later byte belongs to the result.
class OcrHostLineReader {
public:
    explicit OcrHostLineReader(const OcrHostLineTargets& to) : to_(to) {}
    void feed(const char* data, size_t size);
    // The output has ended: what is left is parsed whole.
    void finish();

private:
    void append_result(const char* data, size_t size);

    OcrHostLineTargets to_;
    std::string carry_;
    bool in_result_ = false;
    bool skipping_ = false;  // inside an overlong line without a keyword
};

}  // namespace qarn::ocr
