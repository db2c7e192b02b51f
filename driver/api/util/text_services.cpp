/*
 * Supplies the driver's texts, program paths, private files and wide-text conversion. Two
 * replaceable hooks decide where texts come from and how they are translated; without them the
 * built-in texts, or the given text itself, are used. Conversion runs from wide text to UTF-8 and
 * from there, unless UTF-8 is the target, through iconv.
 */
#include "api/util/text_services.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "QarnBase.h"
#include "api/util/driver_log.h"
#include "api/util/option_texts.h"
#include "qarnbase_core/code_pages.h"
#include "qarnbase_core/user_folders.h"

namespace qarn {

namespace {

// Guards both pointers below. It is held to read or swap them, not while a hook runs.
std::mutex g_text_mutex;
std::shared_ptr<language_text_source> g_language;
std::shared_ptr<default_text_translator> g_translator;

}  // namespace

language_text_source set_language_text_source(language_text_source source) {
    // An empty function is stored as null, which brings the built-in texts back.
    auto next = source ? std::make_shared<language_text_source>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(g_text_mutex);
    // Copied, not moved out, because another thread may be calling the old source at this moment.
    language_text_source previous = g_language ? *g_language : language_text_source();
    g_language = std::move(next);
    return previous;
}

std::string load_string_by_id(uint32_t id) {
    std::shared_ptr<language_text_source> source;
    {
        std::lock_guard<std::mutex> lock(g_text_mutex);
        // The shared copy keeps the source alive if it is replaced during the call, and calling it
        // without the lock lets a source use these functions itself without a deadlock.
        source = g_language;
    }
    return source ? (*source)(id) : built_in_option_text(id);
}

default_text_translator set_default_text_translator(default_text_translator translator) {
    auto next =
        translator ? std::make_shared<default_text_translator>(std::move(translator)) : nullptr;
    std::lock_guard<std::mutex> lock(g_text_mutex);
    default_text_translator previous = g_translator ? *g_translator : default_text_translator();
    g_translator = std::move(next);
    return previous;
}

std::string from_default_language(const std::string& text) {
    std::shared_ptr<default_text_translator> translator;
    {
        std::lock_guard<std::mutex> lock(g_text_mutex);
        translator = g_translator;
    }
    return translator ? (*translator)(text) : text;
}

std::string executable_path() {
    char path[PATH_MAX];
    // readlink() adds no terminating zero, so the string is built from the returned count.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    return std::string(path, static_cast<size_t>(n));
}

void module_folder(std::string& folder, std::string* file_name) {
    const std::string path = executable_path();
    const size_t cut = path.find_last_of('/');
    // Happens when the path could not be read: the folder becomes empty and `file_name` keeps its
    // old value. Otherwise "/opt/app/run" splits into "/opt/app" and "run".
    if (cut == std::string::npos) {
        folder = path;
        return;
    }
    folder = path.substr(0, cut);
    if (file_name) *file_name = path.substr(cut + 1);
}

std::string temp_folder_name() {
    std::string note;
    std::string folder = qarn::base::user_temp_folder(&note).value_or(std::string());
    if (!note.empty()) driver_log(log_level::error, "%s", note.c_str());
    return folder;
}

int create_private_file(const std::string& path) {
    // O_EXCL makes a taken name fail, even one held by a dangling link, and O_CLOEXEC keeps the
    // descriptor from programs the process starts.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

FILE* open_private_file(const std::string& path) {
    const int fd = create_private_file(path);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // close() and unlink() may overwrite errno, and the caller needs the reason fdopen()
        // failed.
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = e;
    }
    return f;
}

namespace {

// The iconv character set of a code page; 0 is the process's ANSI code page.
std::string iconv_name(int code_page) {
    // Starts as UTF-8, which stands if the base library does not set a value.
    LumoUInt ansi = 65001;
    if (code_page == 0) LumoBase_GetAnsiCodePage(&ansi);
    return qarn::base::iconv_charset(code_page == 0 ? ansi : static_cast<unsigned>(code_page));
}

}  // namespace

std::string utf8_from_wide(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        uint32_t c = static_cast<uint32_t>(*text);
        // Surrogates and values above 0x10FFFF are not characters and have no valid UTF-8 form, so
        // each becomes the replacement character U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string wide_to_code_page_text(const wchar_t* text, int code_page) {
    if (!text) return std::string();
    std::string utf8 = utf8_from_wide(text);
    const std::string target = iconv_name(code_page);
    if (target == "UTF-8") return utf8;
    iconv_t cd = ::iconv_open(target.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    // Room for four output bytes per input byte; the unused rest is cut off at the end.
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = &utf8[0];
    size_t in_left = utf8.size();
    char* dst = &out[0];
    size_t out_left = out.size();
    while (in_left > 0) {
        if (::iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
        // Any other error ends the loop, and the text converted so far is returned.
        if (errno != EILSEQ && errno != EINVAL) break;
        // A character the code page lacks becomes "?".
        if (out_left == 0) break;
        *dst++ = '?';
        --out_left;
        // Skips the lead byte and its continuation bytes (10xxxxxx), so a three-byte character
        // gives one "?" and not three.
        do {
            ++in;
            --in_left;
        } while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    ::iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace qarn
