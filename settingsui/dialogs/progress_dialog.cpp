/*
 * Carries a scan's progress from the reporting thread to the widgets, and the user's stop and
 * close back to the callback. notify() finds the dialog by its token and emits signals, whose
 * queued connections run the slots on the dialog's thread. The two buttons start threads that go
 * through raise_code(). live_lock() guards the map of live dialogs and callback_lock_ the callback
 * pair; the destructor first leaves the map and then joins both threads.
 */
#include "dialogs/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <chrono>
#include <map>

#include "common/window_mirror.h"
#include "dialogs/status_record.h"

namespace qarn::twainui {

namespace {

// The driver's own, untranslated text for an image-count mismatch: shown in red.
const char count_mismatch_text[] = "检测到图像数量不匹配，请仔细核对！";
constexpr std::int32_t status_user_canceled = 257;

// Live dialogs by token: what the notify function may reach. Never destroyed: a scan that the
// process's exit stops still reports its progress.
std::mutex& live_lock() {
    static std::mutex m;
    return m;
}
std::map<std::uintptr_t, Dialog_progress_ui*>& live_dialogs() {
    static auto* live = new std::map<std::uintptr_t, Dialog_progress_ui*>;
    return *live;
}
// Counts up from 1 and isn't tied to an address, so a late event can't reach a newer dialog that
// happens to occupy the old one's memory. A null context matches no dialog, as 0 is not handed out
// first.
std::uintptr_t next_token() {
    static std::atomic<std::uintptr_t> next{1};
    return next++;
}

QString text_of(const void* data) {
    return data ? QString::fromUtf8(static_cast<const char*>(data)) : QString();
}

}  // namespace

QString Dialog_progress_ui::tr_(const char* text) {
    return QCoreApplication::translate("Dialog_progress_ui", text);
}

Dialog_progress_ui::Dialog_progress_ui(sane::ui_event_callback callback, void* context,
                                       sane::progress_notify_func* notify, void** notify_context,
                                       QWidget* parent, void* owner)
    : QDialog(parent), callback_(callback), context_(context), token_(next_token()) {
    buildForm();
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    // An accepted close deletes the dialog, so it must be created with new and not be used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::WindowFlags(0x4001B));
    // Both stay hidden until the first status arrives; on_scan_status() then shows one of them.
    pbtn_cancelScan_->hide();
    pbtn_close_->hide();
    label_->setText(tr_("start scanning"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::Alignment(0x84));
    label_->setTextFormat(Qt::RichText);
    label_->setTextInteractionFlags(Qt::TextInteractionFlags(13));
    label_->setOpenExternalLinks(true);
    label_imgRecived_->setText(tr_("image recived:") + QString::number(0));
    label_imgRecived_->setAlignment(Qt::AlignCenter);
    {
        std::lock_guard<std::mutex> g(live_lock());
        // Entered before the token is handed out below, so the caller never holds a token that
        // isn't in the map yet.
        live_dialogs()[token_] = this;
    }
    if (notify) *notify = &Dialog_progress_ui::notify;
    if (notify_context) *notify_context = reinterpret_cast<void*>(token_);

    // notify() emits while it holds live_lock(). Queued delivery runs the slots later on the
    // dialog's thread, outside that lock, even if the report came from that same thread.
    connect(this, &Dialog_progress_ui::scan_status, this, &Dialog_progress_ui::on_scan_status,
            Qt::QueuedConnection);
    connect(this, &Dialog_progress_ui::scan_finish, this, &Dialog_progress_ui::on_scan_finish,
            Qt::QueuedConnection);
    connect(this, &Dialog_progress_ui::image_recived, this, &Dialog_progress_ui::on_image_recived,
            Qt::QueuedConnection);
    connect(this, &Dialog_progress_ui::write_config, this, &Dialog_progress_ui::on_write_config,
            Qt::QueuedConnection);
    connect(pbtn_cancelScan_, &QPushButton::clicked, this,
            &Dialog_progress_ui::on_pbtn_cancelScan_clicked);
    connect(pbtn_close_, &QPushButton::clicked, this, &Dialog_progress_ui::on_pbtn_close_clicked);
    mirror_ = new window_mirror(this, static_cast<winmsg::window_handle>(owner));
}

Dialog_progress_ui::~Dialog_progress_ui() {
    {
        // Taking the lock waits for a notify() that is under way; after the erase no later one can
        // find this object.
        std::lock_guard<std::mutex> g(live_lock());
        live_dialogs().erase(token_);
    }
    // Both threads use this object, and destroying a joinable std::thread would end the process.
    // The joins come after live_lock() is released, since a callback that itself reports through
    // notify() needs that lock to finish. Deleting the dialog right after a close therefore blocks
    // for about the half second the close thread sleeps.
    if (close_thread_.joinable()) close_thread_.join();
    if (stop_thread_.joinable()) stop_thread_.join();
}

void Dialog_progress_ui::buildForm() {
    setObjectName("Dialog_progress_ui");
    setFixedSize(338, 155);
    setWindowTitle(tr_("Dialog"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    auto* top = new QHBoxLayout();
    top->setObjectName("horizontalLayout");
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_ = new QLabel(this);
    label_->setObjectName("label");
    label_->setMinimumWidth(231);
    top->addWidget(label_);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(top);
    vertical->addItem(new QSpacerItem(20, 14, QSizePolicy::Minimum, QSizePolicy::Expanding));
    label_imgRecived_ = new QLabel(this);
    label_imgRecived_->setObjectName("label_imgRecived");
    vertical->addWidget(label_imgRecived_);
    vertical->addItem(new QSpacerItem(20, 11, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* bottom = new QHBoxLayout();
    bottom->setObjectName("horizontalLayout_2");
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbtn_cancelScan_ = new QPushButton(tr_("Cancel Scan"), this);
    pbtn_cancelScan_->setObjectName("pbtn_cancelScan");
    // Without focus the button can't be pressed by the space bar; Esc reaches it as a shortcut,
    // which acts only while the button is visible.
    pbtn_cancelScan_->setFocusPolicy(Qt::NoFocus);
    pbtn_cancelScan_->setShortcut(QKeySequence(QStringLiteral("Esc")));
    bottom->addWidget(pbtn_cancelScan_);
    pbtn_close_ = new QPushButton(tr_("Close"), this);
    pbtn_close_->setObjectName("pbtn_close");
    bottom->addWidget(pbtn_close_);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(bottom);
}

void Dialog_progress_ui::notify(std::int32_t event, void* data, std::int32_t value, void* context) {
    // Held until the signals are emitted, so the dialog can't be destroyed between the lookup and
    // the last use of d.
    std::lock_guard<std::mutex> g(live_lock());
    auto it = live_dialogs().find(reinterpret_cast<std::uintptr_t>(context));
    if (it == live_dialogs().end()) return;
    Dialog_progress_ui* d = it->second;
    // Only signals leave this thread; the widgets change in the queued slots.
    switch (event) {
        case 8:
            emit d->scan_status(value == 0 ? tr_("Start scan...") : text_of(data), true);
            break;
        case 10:
            emit d->image_recived();
            break;
        case 12:
            if (value == 0) {
                emit d->scan_finish(0, tr_("Scan completed"));
            } else {
                const QString text = text_of(data);
                // Queued calls from one thread to one receiver keep their order, so the record is
                // written before the finish slot runs.
                emit d->write_config(QStringLiteral("finishScanInfo"), text, true);
                emit d->scan_finish(value, text);
            }
            break;
        default:
            break;
    }
}

// A raise_code() that starts afterwards does nothing; one that has already copied the pair still
// makes its call.
void Dialog_progress_ui::clearCallback() {
    std::lock_guard<std::mutex> g(callback_lock_);
    callback_ = nullptr;
    context_ = nullptr;
}

void* Dialog_progress_ui::windowHandle() const { return mirror_ ? mirror_->handle() : nullptr; }

void Dialog_progress_ui::raise_code(std::int32_t code) {
    sane::ui_event_callback callback;
    void* context;
    {
        // The pair is copied under the lock and called outside it, so the callback may itself call
        // clearCallback() without blocking on a mutex its own thread holds.
        std::lock_guard<std::mutex> g(callback_lock_);
        callback = callback_;
        context = context_;
    }
    if (callback) callback(code, context);
}

void Dialog_progress_ui::on_scan_status(const QString& finishInfo, bool isScanning) {
    scanning_ = isScanning;
    label_->setStyleSheet(finishInfo == QString::fromUtf8(count_mismatch_text)
                              ? QStringLiteral("color: red;")
                              : QStringLiteral("color: black;"));
    label_->setText(finishInfo);
    pbtn_cancelScan_->setVisible(isScanning);
    pbtn_close_->setVisible(!isScanning);
}

void Dialog_progress_ui::on_image_recived() {
    ++count_;
    label_imgRecived_->setText(tr_("image recived:") + QString::number(count_));
    // repaint() draws at once instead of waiting for the event loop to deliver a paint event.
    label_imgRecived_->repaint();
    repaint();
}

void Dialog_progress_ui::on_scan_finish(int flag, const QString& finishInfo) {
    on_scan_status(finishInfo, false);
    // The total is shown before count_ goes back to 0: after three images the label says 3, and
    // the next image event starts again at 1.
    label_imgRecived_->setText(tr_("Total scanned images: %1").arg(count_));
    QFont f = label_->font();
    f.setPointSize(14);
    label_->setFont(f);
    label_->repaint();
    repaint();
    count_ = 0;
    // Success and a cancel by the user close the window after 1000 ms. With another status it
    // stays open, so the text can be read until Close is pressed.
    if (flag == 0 || flag == status_user_canceled) {
        // A second finish adds no second connection; it only restarts the timer.
        connect(&timer_, &QTimer::timeout, this, &Dialog_progress_ui::on_pbtn_close_clicked,
                Qt::UniqueConnection);
        timer_.setSingleShot(true);
        timer_.start(1000);
    }
}

void Dialog_progress_ui::on_write_config(const QString& key, const QVariant& value, bool append) {
    write_status_record(key, value.toString(), append);
}

void Dialog_progress_ui::on_pbtn_cancelScan_clicked() {
    if (!scanning_) return;
    if (!detached_) {
        // Assigning to a std::thread that is still joinable ends the process, so an earlier one is
        // joined first. The callback gets its own thread to keep its work off the UI thread.
        if (stop_thread_.joinable()) stop_thread_.join();
        stop_thread_ = std::thread([this] { raise_code(2); });
    }
    pbtn_cancelScan_->hide();
    label_->setText(tr_("stop scanning"));
}

void Dialog_progress_ui::on_pbtn_close_clicked() {
    // A click on Close before the timer fires must not be followed by the automatic close as well.
    disconnect(&timer_, &QTimer::timeout, this, &Dialog_progress_ui::on_pbtn_close_clicked);
    timer_.stop();
    if (!detached_) {
        if (close_thread_.joinable()) close_thread_.join();
        close_thread_ = std::thread([this] {
            // The wait is on this thread, so code 1 follows the close by about 500 ms. The
            // captured dialog outlives the thread because the destructor joins it.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            raise_code(1);
        });
    }
    // A close() made by the program isn't spontaneous, so closeEvent() lets it through.
    close();
}

void Dialog_progress_ui::keyPressEvent(QKeyEvent* event) {
    // Escape goes on to the parent; no key gets the dialog's own handling (Escape would
    // reject, Enter press a button).
    QWidget::keyPressEvent(event);
}

void Dialog_progress_ui::closeEvent(QCloseEvent* event) {
    // The title bar's close and Alt+F4 are ignored; the program's own close goes ahead.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

}  // namespace qarn::twainui
