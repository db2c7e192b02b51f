// The scanner object's own settings and progress windows, on the dialog kit: what the scanner
// holds as its fallback_dialogs when the settings library is absent.
#pragma once

#include <functional>
#include <mutex>

#include "dialogs/fallback_dialogs.h"

namespace qarn::sane::gb {
class scanner_cfg;
}

namespace qarn::sane::gb {
class sane_config_schm;
}

namespace qarn::sane::dialogs {

class dlg_setting;
class dlg_indicator;

class fallback_windows : public fallback_dialogs {
public:
    using apply_callback = std::function<void(gb::sane_config_schm* scheme)>;
    // The store gets a reference of its own; the table and the flag outlive this object.
    fallback_windows(gb::scanner_cfg* store, const SaneEntryTable* table, apply_callback apply,
                     bool* temporary_flag);
    // Closes both windows and waits until they are gone.
    ~fallback_windows() override;

    bool show_settings(sane::window_handle parent, std::uint64_t sane_handle, bool with_scan,
                       const std::string& scheme_prefix, const std::string& cfg_path,
                       ui_event_callback callback, void* context) override;
    bool show_progress(sane::window_handle parent, bool own_thread, ui_event_callback callback,
                       void* context) override;
    sane::window_handle settings_window() override;
    bool has_progress() override;
    void progress_working() override;
    void progress_image(int received) override;
    void progress_finished(const std::string& message, bool error) override;
    void close_settings() override;
    void close_progress() override;
    bool dialog_thread_running() override;

private:
    gb::scanner_cfg* store_;
    const SaneEntryTable* table_;
    apply_callback apply_;
    bool* temporary_flag_;
    // Guards the two pointers: a window forgets itself here, on its thread, when it is gone.
    std::mutex lock_;
    dlg_setting* settings_ = nullptr;
    dlg_indicator* progress_ = nullptr;
    int live_windows_ = 0;
};

}  // namespace qarn::sane::dialogs
