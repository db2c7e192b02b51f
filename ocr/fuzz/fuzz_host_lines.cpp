// Fuzzes the reader of the OCR host's standard error: the output, cut into pieces whose size the
// first byte chooses, goes through the carry-over reader, and whole through ParseOcrHostLine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host_lines.h"

namespace {

void count_progress(int32_t, void* seen) { ++*static_cast<size_t*>(seen); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0]) + 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    size_t progress = 0;
    std::string result;
    int angle = 0;
    qarn::ocr::OcrHostLineReader reader(
        qarn::ocr::OcrHostLineTargets{count_progress, &progress, &result, &angle});
    for (size_t at = 0; at < length; at += piece)
        reader.feed(text + at, length - at < piece ? length - at : piece);
    reader.finish();
    if (result.size() > qarn::ocr::max_host_result || progress > length) std::abort();

    size_t whole_progress = 0;
    std::string whole_result;
    const qarn::ocr::OcrHostLineTargets whole{count_progress, &whole_progress, &whole_result,
                                              &angle};
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const char* next = qarn::ocr::ParseOcrHostLine(p, end, whole);
        if (next <= p || next > end) std::abort();
        p = next;
    }
    return 0;
}
