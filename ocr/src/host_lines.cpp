#include "host_lines.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace qarn::ocr {

namespace {

// A line in the carry-over longer than this, without a line break, is not one of the host's
// short lines (RESULT aside): it is skipped rather than held.
constexpr size_t max_carried_line = 64 * 1024;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_break(char c) { return c == '\r' || c == '\n'; }

const char* skip_space(const char* p, const char* end) {
    while (p < end && is_space(*p)) ++p;
    return p;
}

bool starts_with(const char* p, const char* end, const char* word) {
    const size_t n = std::strlen(word);
    return size_t(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// A decimal integer as strtol reads it (leading blanks, a sign), bounded by end and clamped to
// the int range; 0 when there are no digits.
int read_int(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    long long value = 0;
    for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = std::min<long long>(value * 10 + (*p - '0'), 1LL << 32);
    if (negative) value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Past the line break(s) that end the line at p.
const char* next_line(const char* p, const char* end) {
    while (p < end && !is_break(*p)) ++p;
    while (p < end && is_break(*p)) ++p;
    return p;
}

}  // namespace

const char* ParseOcrHostLine(const char* text, const char* end, const OcrHostLineTargets& to) {
    const char* p = skip_space(text, end);
    if (p == end) return end;
    if (starts_with(p, end, "PROGRESS:")) {
        // The number belongs to this line: a bare keyword reports nothing.
        p += 9;
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) return end;
        if (is_break(*p)) return next_line(p, end);
        const int value = read_int(p, end);
        if (to.progress) to.progress(value, to.param);
    } else if (starts_with(p, end, "RESULT:")) {
        if (to.result) {
            const size_t room = max_host_result - std::min(max_host_result, to.result->size());
            to.result->append(p + 7, std::min(size_t(end - (p + 7)), room));
        }
        return end;
    } else if (starts_with(p, end, "ANGLE:")) {
        if (to.angle) *to.angle = read_int(p + 6, end);
    }
    return next_line(p, end);
}

void OcrHostLineReader::append_result(const char* data, size_t size) {
    if (!to_.result) return;
    const size_t room = max_host_result - std::min(max_host_result, to_.result->size());
    to_.result->append(data, std::min(size, room));
}

void OcrHostLineReader::feed(const char* data, size_t size) {
    if (in_result_) return append_result(data, size);
    if (skipping_) {
        const char* brk = std::find_if(data, data + size, is_break);
        if (brk == data + size) return;
        skipping_ = false;
        size -= size_t(brk - data);
        data = brk;
    }
    carry_.append(data, size);
    const char* const begin = carry_.data();
    const char* const end = begin + carry_.size();
    const char* p = begin;
    while (true) {
        p = skip_space(p, end);
        if (p == end) break;
        if (starts_with(p, end, "RESULT:")) {
            in_result_ = true;
            append_result(p + 7, size_t(end - (p + 7)));
            p = end;
            break;
        }
        const char* brk = std::find_if(p, end, is_break);
        if (brk == end) {
            // An unfinished line waits for the next piece; an overlong one is skipped.
            if (size_t(end - p) > max_carried_line) {
                skipping_ = true;
                p = end;
            }
            break;
        }
        p = ParseOcrHostLine(p, brk, to_);
    }
    carry_.erase(0, size_t(p - begin));
}

void OcrHostLineReader::finish() {
    const char* p = carry_.data();
    const char* const end = p + carry_.size();
    if (!in_result_ && !skipping_)
        while (p < end) p = ParseOcrHostLine(p, end, to_);
    carry_.clear();
}

}  // namespace qarn::ocr
