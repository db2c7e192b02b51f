// Choosing the back end that shows the dialogs, and the headless one of the kit.
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "qarnbase_core/registry.h"
#include "state.h"

namespace qarn::dialogkit {

backend::~backend() = default;

namespace {

// The mutex guards the other members. decided with a null chosen means that the choice was made
// and failed, which keeps a failing load from being repeated on each call.
struct choice {
    std::mutex m;
    backend* chosen = nullptr;
    bool decided = false;
    std::string problem;
};

choice& the_choice() {
    // Allocated once and never freed, so it can still be used by code that runs while static
    // objects are being destroyed.
    static auto* c = new choice;
    return *c;
}

// The plug-in's entry: its back end, or null with the reason in *problem.
using plugin_entry = backend* (*)(std::string* problem);
constexpr char plugin_file[] = "libQarnDialogKitQt.so";
constexpr char plugin_entry_name[] = "qarn_dialogkit_qt_backend";

// Asks the loader which module contains this very function, so the folder does not depend on the
// working directory. The final slash is kept: /opt/kit/libkit.so gives /opt/kit/. The result is
// empty when the lookup fails or the path has no slash.
std::string own_folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&own_folder), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

backend* load_plugin(std::string& problem) {
    const std::string path = own_folder() + plugin_file;
    // Loading runs the plug-in's code: one that another user may change or swap is not.
    switch (qarn::base::judge_path(
        path, "no dialog back end:", [&problem](const std::string& line) { problem = line; })) {
        // The reason was already stored by the callback above; if it is called more than once, the
        // last line stands.
        case qarn::base::path_verdict::refused:
            return nullptr;
        case qarn::base::path_verdict::absent:
            problem = "no dialog back end: no " + path;
            return nullptr;
        case qarn::base::path_verdict::usable:
            break;
    }
    // RTLD_NOW makes an unresolved symbol fail here and not at some later call; RTLD_LOCAL keeps
    // the plug-in's symbols out of the lookup for other modules.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // dlerror() may return null, which must not be appended to a string.
        const char* why = dlerror();
        problem = "no dialog back end: " + path + " did not load: " + (why ? why : "");
        return nullptr;
    }
    auto entry = reinterpret_cast<plugin_entry>(dlsym(module, plugin_entry_name));
    if (!entry) {
        problem = "no dialog back end: " + path + " lacks its entry";
        return nullptr;
    }
    // The plug-in stays loaded: its GUI thread may outlive every dialog.
    return entry(&problem);
}

}  // namespace

// The caller keeps ownership, and the object has to live as long as it is set. Null withdraws the
// decision, so the next active_backend() call chooses afresh.
void set_backend(backend* b) {
    choice& c = the_choice();
    std::lock_guard<std::mutex> g(c.m);
    c.chosen = b;
    c.decided = b != nullptr;
    c.problem.clear();
}

// The first call chooses, and later ones reuse the result. The lock is held while the plug-in
// loads and its entry runs, so that code must not call back into functions here that take the same
// lock.
backend* active_backend() {
    choice& c = the_choice();
    std::lock_guard<std::mutex> g(c.m);
    // Usability is asked again on each call, so null here does not discard the back end: it is
    // returned again once it is usable.
    if (c.decided) return c.chosen && c.chosen->usable() ? c.chosen : nullptr;
    c.decided = true;
    const char* wanted = std::getenv("QARN_DIALOGKIT_BACKEND");
    if (wanted && std::string(wanted) == "headless") {
        // Static, because the stored pointer outlives this call.
        static headless_backend headless;
        c.chosen = &headless;
    } else {
        c.chosen = load_plugin(c.problem);
    }
    // At the first choice an unusable back end is dropped for good, and a reason the plug-in gave
    // itself is preferred to the general one.
    if (c.chosen && !c.chosen->usable()) {
        if (c.problem.empty()) c.problem = "the dialog back end can show nothing here";
        c.chosen = nullptr;
    }
    return c.chosen;
}

std::string backend_problem() {
    // This makes sure a choice has been made before its problem is read. It has to come before the
    // lock below, since the mutex is not recursive.
    active_backend();
    choice& c = the_choice();
    std::lock_guard<std::mutex> g(c.m);
    return c.chosen ? std::string() : c.problem;
}

extent text_extent(std::string_view text) {
    if (backend* b = active_backend()) return b->measure(text);
    // Without a back end, text is still measured, in the headless back end's fixed cells.
    return headless_backend().measure(text);
}

extent backend::control_padding(control_kind kind) {
    return {kind == control_kind::combo_box ? 20 : 0, 0};
}

extent backend::screen_area() { return {}; }

extent screen_area() {
    backend* b = active_backend();
    return b ? b->screen_area() : extent{};
}

// Adds the padding for the kind to the measured text: 24 by 16 with a padding of 20 by 0 gives 44
// by 16. Both come from the same back end, the headless one when none is active.
extent control_extent(control_kind kind, std::string_view text) {
    backend* b = active_backend();
    headless_backend fallback;
    if (!b) b = &fallback;
    const extent t = b->measure(text);
    const extent pad = b->control_padding(kind);
    return {t.width + pad.width, t.height + pad.height};
}

int message_box(window_handle parent, std::string_view text, std::string_view caption,
                box_icon icon, std::string_view ok_text) {
    backend* b = active_backend();
    // Zero means that no back end was there to show the box; the headless one returns 1.
    return b ? b->message_box(parent, text, caption, icon, ok_text) : 0;
}

bool notice_box(window_handle parent, std::string_view text, std::string_view caption,
                box_icon icon, std::string_view ok_text) {
    backend* b = active_backend();
    return b && b->notice_box(parent, text, caption, icon, ok_text);
}

bool backend::notice_box(window_handle, std::string_view, std::string_view, box_icon,
                         std::string_view) {
    return false;
}

// --- Headless ------------------------------------------------------------------------------------

namespace {

// One log serves all headless_backend objects, so a box recorded through one of them can be read
// through another.
struct box_log {
    std::mutex m;
    std::vector<headless_backend::box> boxes;
};

box_log& boxes_of_all() {
    static auto* log = new box_log;
    return *log;
}

}  // namespace

extent headless_backend::measure(std::string_view text) {
    // One cell per character (UTF-8 continuation bytes are not characters).
    int chars = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++chars;
    // Each character counts 8 wide, and the height stays 16. The UTF-8 text "né" has three bytes,
    // one of them a continuation byte, so it measures 16 by 16.
    return {chars * 8, 16};
}

int headless_backend::message_box(window_handle parent, std::string_view text,
                                  std::string_view caption, box_icon icon,
                                  std::string_view ok_text) {
    box_log& log = boxes_of_all();
    std::lock_guard<std::mutex> g(log.m);
    // The box is only recorded, and the call returns at once. The views are copied into strings
    // because their text need not outlive the call.
    log.boxes.push_back(
        {parent, std::string(text), std::string(caption), icon, std::string(ok_text)});
    return 1;
}

bool headless_backend::notice_box(window_handle parent, std::string_view text,
                                  std::string_view caption, box_icon icon,
                                  std::string_view ok_text) {
    box_log& log = boxes_of_all();
    std::lock_guard<std::mutex> g(log.m);
    // The final false sets these entries apart from those of message_box(), which leaves that
    // field at its default.
    log.boxes.push_back(
        {parent, std::string(text), std::string(caption), icon, std::string(ok_text), false});
    return true;
}

std::vector<headless_backend::box> headless_backend::boxes() {
    box_log& log = boxes_of_all();
    std::lock_guard<std::mutex> g(log.m);
    // A copy is returned, so the caller can go through it while other threads add boxes.
    return log.boxes;
}

void headless_backend::clear_boxes() {
    box_log& log = boxes_of_all();
    std::lock_guard<std::mutex> g(log.m);
    log.boxes.clear();
}

}  // namespace qarn::dialogkit
