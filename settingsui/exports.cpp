// The library's exports: each one that shows a window first makes sure the UI thread and the
// Manager exist, then hands its request to the Manager. Without a display (no Manager) they
// answer as a dismissed window would.
#include <QDialog>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QarnTwainUI.h"
#include "caller_wait.h"
#include "common/ui_log.h"
#include "common/window_mirror.h"
#include "dialogs/source_select_dialog.h"
#include "manager.h"
#include "schemes/scheme_apply.h"
#include "ui_runtime.h"

using namespace qarn;
using namespace qarn::twainui;

namespace qarn::twainui {

namespace {
// One handle for the whole library, returned by reference so that open_log and close_log can
// assign through it. It is null before the first and after the second.
LumoLogHandle& log_handle() {
    static LumoLogHandle handle = nullptr;
    return handle;
}

// Runs when the library is loaded, before a caller can reach an export, so no export has to open
// the log itself.
__attribute__((constructor)) void open_log() {
    log_handle() = EnableLog(nullptr, "TervanaScan", "app");
}
// Runs at unload or process exit. Clearing the handle makes a later ui_log() return null instead
// of a closed handle.
__attribute__((destructor)) void close_log() {
    DisableLog(log_handle());
    log_handle() = nullptr;
}

// Runs f on the Manager's thread and waits for it there, keeping the caller's messages moving.
template <typename F>
void run_on_ui(Manager* manager, F f) {
    // A call queued to this same thread could not run while the thread waits for it, so f runs
    // directly here.
    if (QThread::currentThread() == manager->thread()) {
        f();
        return;
    }
    // The event lives on this stack and the queued lambda refers to it and to f, so the wait must
    // not end before signal(). Since f runs first, whatever it stored in the caller's variables is
    // ready afterwards.
    call_event event;
    QMetaObject::invokeMethod(
        manager,
        [&f, &event] {
            f();
            event.signal();
        },
        Qt::QueuedConnection);
    event.wait();
    windows_shown();
}

void show_twain_source_choice(const TW_IDENTITY* identities, int count, const char* preferred,
                              void* parent, TW_IDENTITY* chosen) {
    std::vector<TW_IDENTITY> list;
    // A null array or a count of 0 or less gives an empty list.
    if (identities && count > 0) list.assign(identities, identities + count);
    const std::string preferred_name = preferred ? preferred : "";
    TW_IDENTITY result{};
    if (Manager* m = start_ui()) {
        run_on_ui(m, [&] {
            Dialog_Twain_Source_Select dialog(list, preferred_name, qt_parent_for(parent));
            new window_mirror(&dialog, static_cast<winmsg::window_handle>(parent));
            // chosen() refers to a member of the dialog, so it is copied out before the dialog
            // goes out of scope. In every other case the result stays all zero.
            if (dialog.exec() == QDialog::Accepted) result = dialog.chosen();
        });
    }
    if (chosen) *chosen = result;
}

void show_backend_choice(const char* const* names, const char* const* files, void* parent,
                         LumoDll* library, sane::SaneEntryTable* table, char* chosen_name,
                         int name_size) {
    std::vector<backend_entry> list;
    // The arrays run in parallel and end at the first null in either: names {a, b, null} with
    // files {x, null} give the single pair (a, x).
    for (std::size_t i = 0; names && files && names[i] && files[i]; ++i)
        list.emplace_back(names[i], files[i]);
    LumoDll result_library = nullptr;
    sane::SaneEntryTable result_table{};
    std::string result_name;
    // With no Manager the results keep their empty starting values, and the code below hands those
    // out just as after a cancelled choice.
    if (Manager* m = start_ui()) {
        run_on_ui(m, [&] {
            Dialog_Source_Select dialog(list, qt_parent_for(parent));
            new window_mirror(&dialog, static_cast<winmsg::window_handle>(parent));
            if (dialog.exec() == QDialog::Accepted) {
                // Must happen while the dialog exists, because a library not taken stays the
                // dialog's to release. The table's entries point into this library and are usable
                // only while it stays loaded.
                result_library = dialog.take_library();
                result_table = dialog.table();
                result_name = dialog.chosen_name();
            }
        });
    }
    if (library)
        *library = result_library;
    else if (result_library)
        LumoBase_DestroyDll(result_library);
    if (table) *table = result_table;
    // The name goes into the caller's buffer of name_size bytes, cut to fit and terminated.
    if (chosen_name && name_size > 0) {
        // For name_size 5 and the name "scanner", n is min(7, 4) = 4, so "scan" and the terminator
        // fill the buffer. A size of 1 leaves only the terminator. The check for a positive size
        // keeps the conversion and subtraction in range.
        const std::size_t n = std::min(result_name.size(), std::size_t(name_size) - 1);
        std::memcpy(chosen_name, result_name.data(), n);
        chosen_name[n] = '\0';
    }
}

}  // namespace

// Defined outside the unnamed namespace so that the library's other sources can link to it.
LumoLogHandle ui_log() { return log_handle(); }

namespace {
// A text the caller frees with twain_ui_free: its bytes, a terminator and 3 bytes to spare.
char* handed_out(const std::string& text) {
    // calloc pairs with the std::free in twain_ui_free, and its zero fill supplies the terminator.
    // An empty text still gives a buffer; null means the allocation failed.
    auto* copy = static_cast<char*>(std::calloc(text.size() + 4, 1));
    if (copy) std::memcpy(copy, text.data(), text.size());
    return copy;
}
}  // namespace

}  // namespace qarn::twainui

// Optional for callers, since the exports that show a window call start_ui themselves. Its result
// is dropped, so a missing display goes unreported here.
QARN_TWAINUI_API void twainui_init() { start_ui(); }

QARN_TWAINUI_API std::int32_t show_progress_ui(qarn::sane::window_handle parent,
                                               sane::ui_event_callback callback, void* context,
                                               sane::progress_notify_func* notify,
                                               void** notify_context) {
    // Cleared before anything else, so the caller finds nulls rather than old values when there is
    // no Manager to fill them.
    if (notify) *notify = nullptr;
    if (notify_context) *notify_context = nullptr;
    if (Manager* m = start_ui())
        m->showProgressUi(parent, callback, context, notify, notify_context);
    return 0;
}

QARN_TWAINUI_API std::int32_t show_setting_ui(SANE_Handle handle, qarn::sane::window_handle parent,
                                              const sane::SaneEntryTable* table,
                                              const char* device_name, bool with_scan,
                                              sane::ui_event_callback callback, void* context,
                                              sane::progress_notify_func* notify,
                                              void** notify_context) {
    if (notify) *notify = nullptr;
    if (notify_context) *notify_context = nullptr;
    if (Manager* m = start_ui())
        m->showSettingUi(handle, parent, table, device_name, with_scan, callback, context, notify,
                         notify_context);
    return 0;
}

QARN_TWAINUI_API std::int32_t show_messagebox_ui(qarn::sane::window_handle parent,
                                                 std::int32_t type, const char* title,
                                                 const char* text, std::int32_t flags) {
    if (Manager* m = start_ui()) return m->showMessageBoxUi(parent, type, title, text, flags);
    // A null text is logged as an empty one, because %s needs a real string.
    UI_LOG(InfoLog, "Message not shown (no display): %s", text ? text : "");
    return 0;
}

QARN_TWAINUI_API std::int32_t choose_scanner(const sane::device_choice_record* records,
                                             std::int32_t count) {
    if (Manager* m = start_ui()) return m->showDeviceSelect(records, count);
    return -1;
}

QARN_TWAINUI_API std::int32_t abnormal_image(const ::scanner_image_record* image) {
    // Only the address is passed on; the record remains the caller's.
    if (Manager* m = start_ui())
        return m->showAbnormalImgUi(reinterpret_cast<const unsigned char*>(image));
    // Nobody to ask: the image stays, as it does without this library.
    return 1;
}

QARN_TWAINUI_API std::int32_t close_ui(std::int32_t mask) {
    // Looks the Manager up instead of calling start_ui, so closing never starts a UI just to shut
    // it.
    Manager* m = current_manager();
    if (!m) return 0;
    m->closeUi(mask);
    // Only the exact value -1 ends the UI, after the dialogs were told to close. The Manager
    // pointer is not used past this point.
    if (mask == -1) {
        end_host_manager();
        park_ui();
    }
    return 0;
}

QARN_TWAINUI_API qarn::sane::window_handle get_ui_handle(std::int32_t which) {
    // Does not start the UI either: without a Manager there is no window, hence null.
    Manager* m = current_manager();
    return m ? m->uiHandle(which) : nullptr;
}

QARN_TWAINUI_API std::int32_t pump_ui_message(void*) {
    // Works on the calling thread's own events, so it is not handed to the Manager's thread.
    run_qt_events_of_this_thread();
    return 0;
}

QARN_TWAINUI_API void twain_ui_free(void* text) { std::free(text); }

QARN_TWAINUI_API std::int32_t show_srclist_ui(const char* const* names, const char* const* files,
                                              qarn::sane::window_handle parent, void** library,
                                              sane::SaneEntryTable* table, char* chosen_name,
                                              std::int32_t name_size) {
    // A local always receives the library, so its ownership is settled here: passed to the caller,
    // or released when the caller gave no place for it. After a cancelled choice it is null and
    // there is nothing to release.
    LumoDll chosen = nullptr;
    show_backend_choice(names, files, parent, &chosen, table, chosen_name, name_size);
    if (library)
        *library = chosen;
    else if (chosen)
        LumoBase_DestroyDll(chosen);
    return 0;
}

QARN_TWAINUI_API std::int32_t show_twain_srclist_ui(const TW_IDENTITY* identities,
                                                    std::int32_t count, const char* preferred,
                                                    qarn::sane::window_handle parent,
                                                    TW_IDENTITY* chosen) {
    show_twain_source_choice(identities, count, preferred, parent, chosen);
    return 0;
}

QARN_TWAINUI_API char* apply_current_config(const char* device_name, SANE_Handle handle,
                                            const sane::SaneEntryTable* table) {
    // The result is not checked: the scheme is applied by a direct call from this thread, whether
    // or not a window could be shown.
    start_ui();
    return handed_out(apply_current_scheme(device_name, handle, table));
}

QARN_TWAINUI_API std::int32_t apply_given_config(const char* text, SANE_Handle handle,
                                                 const sane::SaneEntryTable* table) {
    // Unlike apply_current_config, this hands out no text, so the caller has nothing to free.
    apply_given_scheme(text, handle, table);
    return 0;
}

QARN_TWAINUI_API char* get_config_content(const char*, std::int32_t) {
    // Each call allocates a new copy, so each returned text needs its own twain_ui_free.
    return handed_out(current_config_text());
}
