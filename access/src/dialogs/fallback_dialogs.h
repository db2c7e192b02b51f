// What the scanner object needs of its own settings and progress windows, shown when the
// settings user interface library is absent (fallback_windows.h has them on the dialog kit).
#pragma once

#include <cstdint>
#include <string>

#include "QarnSaneInvoker.h"

namespace qarn::sane {

// A scanner with a local scheme store holds them; the calls below are what it needs of them.
class fallback_dialogs {
public:
    virtual ~fallback_dialogs() = default;
    // The settings window on a thread of its own, bound to the scheme store; true once shown.
    virtual bool show_settings(window_handle parent, std::uint64_t sane_handle, bool with_scan,
                               const std::string& scheme_prefix, const std::string& cfg_path,
                               ui_event_callback callback, void* context) = 0;
    // The progress window: on a thread of its own when own_thread is set (the scanner always
    // asks so), else on the caller's. The progress calls below come from the driver's threads
    // and are posted to the window's thread.
    virtual bool show_progress(window_handle parent, bool own_thread, ui_event_callback callback,
                               void* context) = 0;
    // The settings window, null when none is open.
    virtual window_handle settings_window() = 0;
    virtual bool has_progress() = 0;
    virtual void progress_working() = 0;
    // 1: an image arrived; 0: the data source finished transferring one.
    virtual void progress_image(int received) = 0;
    virtual void progress_finished(const std::string& message, bool error) = 0;
    virtual void close_settings() = 0;
    virtual void close_progress() = 0;
    // A dialog thread of its own is still running.
    virtual bool dialog_thread_running() = 0;
};

}  // namespace qarn::sane
