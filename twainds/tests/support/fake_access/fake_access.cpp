// A scriptable access layer for the data source's tests: the four exports the source binds and
// a scanner that answers what the script says. Every call is appended to a record file, so that
// the tests see what the source did, from which folder the layer was loaded and with what.
//
// $QARN_FAKE_ACCESS: "key=value;..." with
//   not_found=N   the first N opens after the layer loads answer 0xDE00 (device not found)
//   error=E       later opens answer E without a scanner (0: success, the default)
//   empty_ok=1    later opens answer 0 without a scanner
//   init=R        initialize answers R
//   pages=A|B     the texts the page option (0x8816) reports
// $QARN_FAKE_ACCESS_RECORD: the record file.
#include <QarnSaneInvoker.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../option_getters.h"

namespace {

using namespace qarn::sane;

struct script {
    int not_found = 0;
    int error = 0;
    bool empty_ok = false;
    int init = 0;
    std::vector<std::string> pages{"正面", "背面", "双面"};
};

// Starts from the defaults and overwrites what the variable names. Items without an equals sign
// and unknown keys are skipped, and a key given twice takes its last value.
script read_script() {
    script s;
    const char* text = std::getenv("QARN_FAKE_ACCESS");
    std::string all = text ? text : "";
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find(';', at);
        if (end == std::string::npos) end = all.size();
        std::string item = all.substr(at, end - at);
        at = end + 1;
        std::size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "not_found") s.not_found = std::atoi(value.c_str());
        // Base 0 accepts hexadecimal as well as decimal, so error=0xDE00 works; the atoi keys take
        // decimal only.
        if (key == "error") s.error = static_cast<int>(std::strtol(value.c_str(), nullptr, 0));
        if (key == "empty_ok") s.empty_ok = value == "1";
        if (key == "init") s.init = std::atoi(value.c_str());
        if (key == "pages") {
            s.pages.clear();
            std::size_t p = 0;
            // The bound includes the end of the text so that empty entries count: "A|" gives "A"
            // and an empty text, and an empty value gives one empty text, never an empty list.
            while (p <= value.size()) {
                std::size_t bar = value.find('|', p);
                if (bar == std::string::npos) bar = value.size();
                s.pages.push_back(value.substr(p, bar - p));
                p = bar + 1;
            }
        }
    }
    return s;
}

// Declared apart from its definition because GCC accepts the format attribute only on a
// declaration. With it the compiler checks the arguments against the format.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
    const char* path = std::getenv("QARN_FAKE_ACCESS_RECORD");
    if (!path || !*path) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // One byte is held back so that the newline can replace the terminator of even a full line.
    // The length is then measured with strlen, since vsnprintf returns the untruncated length,
    // which may exceed the buffer.
    int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0) return;
    std::size_t length = std::strlen(line);
    line[length++] = '\n';
    // Opened in append mode for each line and written with one call, so lines add to what the file
    // already holds and nothing is left buffered if the process ends abruptly.
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ssize_t written = write(fd, line, length);
    (void)written;
    close(fd);
}

// Has to stand before g_announce: objects of one source file are constructed in order, and the
// announcer assigns to this one.
script g_script;
int g_opens = 0;

class fake_image;

class fake_scanner final : public ISaneInvoker {
public:
    std::int32_t add_ref() override { return ++refs_; }
    // The count starts at 1, the reference open_scanner hands to its caller. The last release
    // records the close and deletes the object, so the result is returned from a local copy.
    std::int32_t release() override {
        std::int32_t left = --refs_;
        if (left == 0) {
            record("closed");
            delete this;
        }
        return left;
    }
    std::int32_t start() override { return 0; }
    std::int32_t stop() override { return 0; }
    std::int32_t get_event() override { return 0; }
    void set_event_callback(invoker_event_callback callback, void* user) override {
        record(callback ? "callback set" : "callback cleared");
        callback_ = callback;
        user_ = user;
    }
    bool has_image(std::int32_t) override { return false; }
    std::int32_t wait_image(std::int32_t) override { return 0; }
    IScanImg* take_first_image(std::int32_t) override { return nullptr; }
    std::int32_t get_first_image_header(SANE_Parameters*, std::uint32_t*, std::int32_t*) override {
        return 0;
    }
    bool discard_first_image() override { return false; }
    bool is_online() override { return true; }
    bool is_paper_on() override { return true; }
    std::int32_t last_error() override { return 0; }
    std::int32_t get_error_message(wchar_t*, std::int32_t*, bool) override { return 0; }
    std::int32_t image_transferred(IScanImg*) override { return 0; }
    bool get_option_info(std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) override {
        return false;
    }
    bool get_log(std::int32_t, std::string*) override { return false; }
    // Only the page option has values. The first text is reported with flags 3, current and
    // default at once, the others with 0. A callback that returns false ends the list, but the
    // answer is still true.
    bool get_value(std::int32_t id, value_callback callback, void* user) override {
        if (id != 0x8816) return false;
        for (std::size_t i = 0; i < g_script.pages.size(); ++i) {
            // The callback gets a mutable pointer, so it is given a copy and cannot change the
            // script.
            std::string text = g_script.pages[i];
            if (!callback(&text, i == 0 ? 3 : 0, i == 0 ? 0 : 1, user)) break;
        }
        return true;
    }
    std::int32_t set_value(std::int32_t, void*) override { return 0; }
    std::int32_t convert_image(image_conversion_record*) override { return 0; }
    std::int32_t free_converted_image(void*, std::uint32_t) override { return 0; }
    std::int32_t enum_fixed_ids(fixed_id_callback, void*) override { return 0; }
    // Every getter answers -1, the page one included, so the page texts can be had only by asking
    // for 0x8816 directly.
    QARN_TEST_OPTION_GETTERS(QARN_TEST_ABSENT_GETTER)
    bool ui_reserved() override { return false; }
    bool ui_show_setting(window_handle, bool) override { return true; }
    bool ui_show_progress(window_handle, bool) override { return true; }
    std::int32_t ui_hide() override {
        record("ui_hide");
        return 0;
    }
    bool has_ui() override { return true; }
    void set_transfer_mechanism(std::int32_t) override {}
    void set_compression(std::int32_t, std::int64_t) override {}
    std::int32_t get_config(char*, std::uint32_t*) override { return 266; }
    std::int32_t apply_config(const char*, std::uint32_t) override { return 274; }

private:
    std::atomic<std::int32_t> refs_{1};
    invoker_event_callback callback_ = nullptr;
    void* user_ = nullptr;
};

// Looks up the library that contains this very function, which tells which copy was loaded. Links
// are resolved where possible; otherwise the loader's own name is used, and a failed lookup gives
// an empty path.
std::string own_path() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&own_path), &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

// Its constructor runs while the library is being loaded, before any export can be called, so the
// load line precedes the others. It appears again only if the library was really unloaded and
// loaded anew.
struct announce {
    announce() {
        g_script = read_script();
        record("load %s", own_path().c_str());
    }
} g_announce;

}  // namespace

// Reads the 32-bit words at bytes 0 and 12, so a block that is not null must hold at least 16
// bytes; null is recorded as zeros.
QARN_SANE_DS_API std::int32_t initialize(void* parameter_block) {
    const auto* words = static_cast<const std::uint32_t*>(parameter_block);
    record("initialize tag=%08x cp=%u", words ? words[0] : 0u, words ? words[3] : 0u);
    return g_script.init;
}

QARN_SANE_DS_API std::int32_t is_scanner_online(std::uint32_t) { return 1; }

QARN_SANE_DS_API std::int32_t open_scanner(std::uint32_t device_id, ISaneInvoker** invoker,
                                           bool show_message) {
    // Answered before the count and the record, so such a call uses up none of the scripted
    // failures and leaves no line.
    if (!invoker) return 256;
    *invoker = nullptr;
    // The script may change while the layer stays loaded; the count of opens goes on.
    g_script = read_script();
    // With not_found=2 the first and second opens answer 0xDE00 and the third answers error. The
    // count runs from the load, so a limit raised later to 3 no longer matters once three opens
    // have passed.
    int rc = ++g_opens <= g_script.not_found ? 0xDE00 : g_script.error;
    if (rc == 0 && !g_script.empty_ok) *invoker = new fake_scanner();
    record("open id=%08x show=%d rc=%d", device_id, show_message ? 1 : 0, rc);
    return rc;
}

// Only recorded: the count of opens and the script live on until the library itself is unloaded.
QARN_SANE_DS_API std::int32_t uninitialize(void*) {
    record("uninitialize");
    return 0;
}
