// The Manager: lives on the UI thread and runs every window of the library. An export stores
// its arguments here, emits the window's create signal and waits (caller_wait.h) until the
// slot on the UI thread has shown the window or has its answer; the slot signals the event as
// its last step. Calls made on the UI thread itself run the slot at once, without an event.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "QarnSaneInvoker.h"

class QTranslator;
class QMessageBox;

namespace qarn::twainui {

class Dialog_progress_ui;
class Dialog_abnormal_img_select;
class lumo_settingdialog;

// An image handed to the UI thread with a queued signal (registered as "LumoImage").
struct image_ref {
    LumoImage image = nullptr;
};

class Manager : public QObject {
    Q_OBJECT
public:
    // own_thread: the Manager runs on the library's own UI thread (else on the host's).
    explicit Manager(bool own_thread);
    ~Manager() override;
    // Loads the translations, on the Manager's thread: at once when called there, else queued
    // ahead of every request.
    void start() { emit init(); }

    // Caller side of the exports (any thread).
    void showProgressUi(void* parent, sane::ui_event_callback callback, void* context,
                        sane::progress_notify_func* notify, void** notify_context);
    void showSettingUi(SANE_Handle handle, void* parent, const sane::SaneEntryTable* table,
                       const char* device_name, bool with_scan, sane::ui_event_callback callback,
                       void* context, sane::progress_notify_func* notify, void** notify_context);
    std::int32_t showMessageBoxUi(void* parent, std::int32_t type, const char* title,
                                  const char* text, std::int32_t flags);
    std::int32_t showDeviceSelect(const sane::device_choice_record* records, std::int32_t count);
    std::int32_t showAbnormalImgUi(const unsigned char* record);
    void closeUi(std::int32_t mask);
    void* uiHandle(std::int32_t which) const;

    // The code page whose translations this Manager installed.
    int codePage() const { return code_page_; }

    // What the progress dialog calls for its UI codes: the caller's callback with its context;
    // after code 1 the callback is forgotten. A dialog's codes reach only the scan it was shown
    // for: its close is raised from a thread of its own, possibly once a later scan has begun.
    struct progress_link {
        Manager* manager;
        std::uint64_t scan;
    };
    static std::int32_t progress_relay(std::int32_t code, void* link);
    // The settings dialog's: every code but 3 (scan) means the dialog is going by itself.
    static std::int32_t settings_relay(std::int32_t code, void* manager);

signals:
    void init();
    void createDeviceSelect(void* event);
    void createSettingUi(void* event);
    void createProgressUi(void* event);
    void createMessageBoxUi(void* event);
    void createAbnormalImgUi(void* event, qarn::twainui::image_ref image);
    void deleteSettingUi(void* event);
    void deleteProgressUi(void* event);
    void deleteMessageBoxUi(void* event);
    void deleteAbnormalImgUi(void* event);

private slots:
    void on_init();
    void on_createDeviceSelect(void* event);
    void on_createSettingUi(void* event);
    void on_createProgressUi(void* event);
    void on_createMessageBoxUi(void* event);
    void on_createAbnormalImgUi(void* event, qarn::twainui::image_ref image);
    void on_deleteSettingUi(void* event);
    void on_deleteProgressUi(void* event);
    void on_deleteMessageBoxUi(void* event);
    void on_deleteAbnormalImgUi(void* event);

private:
    // Emits through `emit_signal` and waits, unless called on the Manager's own thread.
    template <typename Emit>
    void request(Emit emit_signal);
    void forgetCallbacks();

    bool own_thread_;
    QTranslator* translator_ = nullptr;
    QTranslator* qt_translator_ = nullptr;
    int code_page_ = 0;

    // Device choice.
    std::vector<sane::device_choice_record> devices_;
    std::int32_t device_result_ = -1;

    // Progress dialog: the callback and out-pointers are cut by close_ui(-1) from any thread.
    QPointer<Dialog_progress_ui> progress_;
    void* progress_parent_ = nullptr;
    std::mutex callback_lock_;
    sane::ui_event_callback progress_callback_ = nullptr;
    void* progress_context_ = nullptr;
    std::uint64_t progress_scan_ = 0;  // counts the progress dialogs asked for
    sane::progress_notify_func* progress_notify_out_ = nullptr;
    void** progress_context_out_ = nullptr;

    // Settings dialog: the callback and out-pointers are cut by close_ui(-1) from any thread.
    QPointer<lumo_settingdialog> settings_;
    SANE_Handle settings_handle_ = nullptr;
    void* settings_parent_ = nullptr;
    sane::SaneEntryTable settings_table_{};
    std::string settings_device_;
    bool settings_with_scan_ = false;
    sane::ui_event_callback settings_callback_ = nullptr;
    void* settings_context_ = nullptr;
    sane::progress_notify_func* settings_notify_out_ = nullptr;
    void** settings_context_out_ = nullptr;

    // Message box.
    QPointer<QMessageBox> box_;
    void* box_parent_ = nullptr;
    std::int32_t box_type_ = 0;
    std::string box_title_;
    std::string box_text_;
    std::int32_t box_flags_ = 0;
    std::int32_t box_result_ = 0;

    // Abnormal-image prompt.
    QPointer<Dialog_abnormal_img_select> abnormal_;
    std::int32_t abnormal_result_ = 0;

    // Windows for get_ui_handle, read from any thread.
    std::atomic<void*> progress_window_{nullptr};
    std::atomic<void*> settings_window_{nullptr};
    std::atomic<void*> box_window_{nullptr};
};

}  // namespace qarn::twainui

Q_DECLARE_METATYPE(qarn::twainui::image_ref)
