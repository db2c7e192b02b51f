// Dialog_progress_ui: the small modeless window of a running scan (status line, images
// received, stop while scanning, close when ended). The access layer reports the scan through
// the notify function the dialog hands back; the dialog reports stop (UI code 2) and close (UI
// code 1, half a second after closing) through the Manager's relay, each on a thread of its own.
//
// The notify context the caller holds is a token, not the dialog's address: the notify function
// looks the token up among the live dialogs under a lock, so that events that come after the
// dialog has gone (the image-transferred event follows every transfer, also after the
// auto-close) find nothing and do nothing.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "QarnSaneInvoker.h"

class QLabel;
class QPushButton;

namespace qarn::twainui {

class window_mirror;

class Dialog_progress_ui : public QDialog {
    Q_OBJECT
public:
    // Writes the notify function and its context through the two out-pointers (either may be
    // null). owner: a window of the message layer recorded as the dialog's owner.
    Dialog_progress_ui(sane::ui_event_callback callback, void* context,
                       sane::progress_notify_func* notify, void** notify_context, QWidget* parent,
                       void* owner = nullptr);
    ~Dialog_progress_ui() override;

    // The notify function handed to the caller.
    static void notify(std::int32_t event, void* data, std::int32_t value, void* context);

    // Set by the Manager before it deletes the dialog: the buttons then start no threads.
    void setDetached() { detached_ = true; }
    void clearCallback();
    void* windowHandle() const;

signals:
    void scan_status(const QString& finishInfo, bool isScanning);
    void scan_finish(int flag, const QString& finishInfo);
    void image_recived();
    void write_config(const QString& key, const QVariant& value, bool append);

private slots:
    void on_scan_status(const QString& finishInfo, bool isScanning);
    void on_scan_finish(int flag, const QString& finishInfo);
    void on_image_recived();
    void on_write_config(const QString& key, const QVariant& value, bool append);
    void on_pbtn_cancelScan_clicked();
    void on_pbtn_close_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void raise_code(std::int32_t code);
    static QString tr_(const char* text);

    std::atomic<bool> detached_{false};
    QLabel* label_ = nullptr;
    QLabel* label_imgRecived_ = nullptr;
    QPushButton* pbtn_cancelScan_ = nullptr;
    QPushButton* pbtn_close_ = nullptr;
    window_mirror* mirror_ = nullptr;
    int count_ = 0;
    std::mutex callback_lock_;
    sane::ui_event_callback callback_;
    void* context_;
    QTimer timer_;
    bool scanning_ = false;
    std::thread close_thread_;
    std::thread stop_thread_;
    std::uintptr_t token_;
};

}  // namespace qarn::twainui
