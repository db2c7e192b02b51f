// Text helpers of the path calls: fitting copies, separators, the executable's names and the
// code-page-aware scan for separators and dots.
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "path_internal.h"

namespace qarn::base {

namespace {

constexpr size_t kMaxProgramBaseName = 63;

std::atomic<unsigned> g_code_page{65001};

bool is_lead_byte(unsigned codePage, unsigned char c) {
    switch (codePage) {
        case 932:
            return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        case 936:
        case 949:
        case 950:
            return c >= 0x81 && c <= 0xFE;
        default:
            return false;  // single-byte code pages and UTF-8, whose trail bytes are never ASCII
    }
}

}  // namespace

LumoUInt copy_text_out(const std::string& text, char* out, LumoUInt size) {
    if (static_cast<uint64_t>(text.size()) + 1 > size) return LUMO_ERR_FAIL;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return LUMO_OK;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string system_path(const char* path) {
    std::string result(path);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

namespace mbcs {

unsigned current_code_page() { return g_code_page.load(); }
void set_current_code_page(unsigned codePage) { g_code_page.store(codePage); }

size_t find_last_of(const std::string& text, const char* chars, size_t from) {
    const unsigned codePage = current_code_page();
    size_t found = std::string::npos;
    for (size_t i = from; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(codePage, c) && i + 1 < text.size()) {
            i += 2;
            continue;
        }
        if (std::strchr(chars, c)) found = i;
        ++i;
    }
    return found;
}

}  // namespace mbcs

bool program_path(std::string* path) {
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return false;
    path->assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

bool program_base_name(std::string* name) {
    std::string path;
    if (!program_path(&path)) return false;
    size_t separator = mbcs::find_last_of(path, "\\/");
    if (separator == std::string::npos) return false;
    std::string file = path.substr(separator + 1);
    size_t dot = mbcs::find_last_of(file, ".");
    if (dot != std::string::npos) file.resize(dot);
    if (file.size() > kMaxProgramBaseName) return false;
    *name = file;
    return true;
}

}  // namespace qarn::base
