/*
 * Carries window requests from calling threads to the thread this object lives on. Arguments are
 * left in members, a signal connected to a slot of the same object crosses the threads, and
 * answers are read from result members after the wait. Progress and settings dialogs are only
 * shown, so their requests return while the window is open and later events reach the caller
 * through the static relays. The message box, image prompt and device choice run exec() and hand
 * back an answer. callback_lock_ guards callbacks and out-pointers, while atomics hold the window
 * handles.
 */
#include "manager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <cstring>

#include "QarnYuYanBao.h"
#include "caller_wait.h"
#include "common/ui_log.h"
#include "common/window_mirror.h"
#include "dialogs/abnormal_img_dialog.h"
#include "dialogs/device_select_dialog.h"
#include "dialogs/progress_dialog.h"
#include "schemes/scheme_apply.h"
#include "settings/setting_dialog.h"
#include "ui_runtime.h"

namespace qarn::twainui {

namespace {

// Pairs a Windows code page with the translations to load for it. The leading colon in the paths
// makes them Qt resources, built into the binary and not looked up on disk.
struct translation_files {
    int code_page;
    const char* library;
    const char* qt;  // null: Qt's own texts stay in English
};
constexpr translation_files translations[] = {
    {950, ":translation/TwainUI_zh_TW.qm", ":translation/qtbase_zh_TW.qm"},
    {936, ":translation/TwainUI_zh_CN.qm", ":translation/qtbase_zh_CN.qm"},
    {1258, ":translation/TwainUI_zh_VN.qm", nullptr},
};
// The fallback row. It stays outside the table so that the search in translation_for never matches
// its code_page of 0.
constexpr translation_files other_translation = {0, ":translation/TwainUI_zh_EN.qm", nullptr};

// Linear search with a fallback: 936 gives the zh_CN pair, while 1252 is in no row and gives
// other_translation. The returned reference stays valid because both objects have static storage.
const translation_files& translation_for(int code_page) {
    for (const translation_files& t : translations)
        if (t.code_page == code_page) return t;
    return other_translation;
}

// Constructing a std::string from a null pointer is undefined, so null C strings from callers
// become empty strings here.
std::string text_or_empty(const char* text) { return text ? std::string(text) : std::string(); }

// Values outside 1 to 4, 0 included, give a box without an icon and are not treated as an error.
QMessageBox::Icon icon_for(std::int32_t type) {
    switch (type) {
        case 1:
            return QMessageBox::Information;
        case 2:
            return QMessageBox::Warning;
        case 3:
            return QMessageBox::Critical;
        case 4:
            return QMessageBox::Question;
        default:
            return QMessageBox::NoIcon;
    }
}

// The fields of the driver's image record that the prompt reads, by their byte offsets.
std::int32_t record_int(const unsigned char* record, std::size_t offset) {
    // Copied bytewise because the record is a plain byte buffer: nothing guarantees that record +
    // offset is aligned for an int, and a cast would also break the aliasing rules.
    std::int32_t v;
    std::memcpy(&v, record + offset, sizeof(v));
    return v;
}

// The base library's image type for the record's format and depth; 0 when none fits.
LumoUInt image_type_of(std::int32_t format, std::int32_t depth) {
    // Format 1 is taken as RGB whatever the depth says; only format 0 looks at it. So (0, 8) is
    // gray and (0, 1) binary, while (0, 24) and (2, 8) both give 0.
    if (format == 1) return LUMO_IMAGE_RGB;
    if (format != 0) return 0;
    if (depth == 1) return LUMO_IMAGE_BINARY;
    if (depth == 8) return LUMO_IMAGE_GRAY;
    return 0;
}

}  // namespace

Manager::Manager(bool own_thread) : own_thread_(own_thread) {
    // A queued signal copies its arguments through Qt's metatype system, so image_ref has to be a
    // known metatype for createAbnormalImgUi to cross threads.
    qRegisterMetaType<image_ref>("LumoImage");
    // Sender and receiver are the same object, and the default connection type decides at each
    // emit: a direct call on the Manager's own thread, a queued one from any other. request()
    // relies on this.
    connect(this, &Manager::init, this, &Manager::on_init);
    connect(this, &Manager::createDeviceSelect, this, &Manager::on_createDeviceSelect);
    connect(this, &Manager::createSettingUi, this, &Manager::on_createSettingUi);
    connect(this, &Manager::createProgressUi, this, &Manager::on_createProgressUi);
    connect(this, &Manager::createMessageBoxUi, this, &Manager::on_createMessageBoxUi);
    connect(this, &Manager::createAbnormalImgUi, this, &Manager::on_createAbnormalImgUi);
    connect(this, &Manager::deleteSettingUi, this, &Manager::on_deleteSettingUi);
    connect(this, &Manager::deleteProgressUi, this, &Manager::on_deleteProgressUi);
    connect(this, &Manager::deleteMessageBoxUi, this, &Manager::on_deleteMessageBoxUi);
    connect(this, &Manager::deleteAbnormalImgUi, this, &Manager::on_deleteAbnormalImgUi);
}

Manager::~Manager() {
    // Comes first so that codes raised while the dialogs below are being destroyed find no
    // callback and stop in the relays.
    forgetCallbacks();
    if (lumo_settingdialog* dialog = settings_.data()) {
        dialog->setDetached();
        delete dialog;
    }
    // The progress dialog may be a child of the settings dialog and then went with it above. The
    // QPointer is null in that case, and deleting null does nothing.
    delete progress_.data();
    // The dialogs are gone by now, so taking the translators out retranslates none of them. Each
    // translator is null if on_init never ran or did not need it.
    if (translator_) QCoreApplication::removeTranslator(translator_);
    if (qt_translator_) QCoreApplication::removeTranslator(qt_translator_);
    delete translator_;
    delete qt_translator_;
}

void Manager::on_init() {
    // Kept for codePage(), which reports the system value even when translation_for fell back to
    // the other row.
    code_page_ = int(lang_get_cur_code_page());
    const translation_files& files = translation_for(code_page_);
    // A translator whose file does not load is installed all the same: the source texts show.
    translator_ = new QTranslator();
    if (!translator_->load(QString::fromLatin1(files.library)))
        UI_LOG(InfoLog, "translation %s not loaded", files.library);
    QCoreApplication::installTranslator(translator_);
    // Qt's own texts are the application's: a host's application keeps the Qt translation it
    // chose for its own language (or none), whatever the driver's language is.
    if (files.qt && own_thread_) {
        qt_translator_ = new QTranslator();
        qt_translator_->load(QString::fromLatin1(files.qt));
        QCoreApplication::installTranslator(qt_translator_);
    }
}

// On the Manager's own thread the emit is a direct call, so the slot has finished when it returns;
// waiting there would block the very thread that has to run the slot. From another thread the
// event lives on this stack frame, which is why a slot must signal it on every path and not touch
// it afterwards.
template <typename Emit>
void Manager::request(Emit emit_signal) {
    if (QThread::currentThread() == thread()) {
        emit_signal(nullptr);
        return;
    }
    call_event event;
    emit_signal(&event);
    event.wait();
    windows_shown();
}

// ---------------------------------------------------------------------------------------------
// Progress dialog.

void Manager::showProgressUi(void* parent, sane::ui_event_callback callback, void* context,
                             sane::progress_notify_func* notify, void** notify_context) {
    // Written without the lock because only the slot reads it, and the slot runs after the emit
    // below.
    progress_parent_ = parent;
    {
        std::lock_guard<std::mutex> g(callback_lock_);
        progress_callback_ = callback;
        progress_context_ = context;
        // Raised under the same lock that stores the new callback, so a relay call sees either the
        // old pair of scan and callback or the new one, never a mix.
        ++progress_scan_;
        progress_notify_out_ = notify;
        progress_context_out_ = notify_context;
    }
    request([this](void* event) {
        emit createProgressUi(event);
        UI_LOG(InfoLog, "[Manager::showProgressUi] emit createProgressUi(%llu)",
               static_cast<unsigned long long>(winmsg::current_thread_id()));
    });
    UI_LOG(InfoLog, "[Manager::showProgressUi] Exit Message Loop");
}

void Manager::on_createProgressUi(void* event) {
    // At most one progress dialog exists; one left from an earlier scan goes before its successor
    // is built.
    delete progress_.data();
    sane::progress_notify_func* notify_out;
    void** context_out;
    // Gives the dialog its own scan number to pass back as context. A bare Manager pointer could
    // not tell progress_relay which scan a late code belongs to.
    auto* link = new progress_link{this, 0};
    {
        // The out-pointers are read under the lock because closeUi(-1) may clear them between the
        // request and this slot; the dialog then receives nulls.
        std::lock_guard<std::mutex> g(callback_lock_);
        notify_out = progress_notify_out_;
        context_out = progress_context_out_;
        link->scan = progress_scan_;
    }
    // An open settings dialog is the progress dialog's parent, in place of the caller's window.
    QWidget* parent =
        settings_ ? static_cast<QWidget*>(settings_.data()) : qt_parent_for(progress_parent_);
    // The native owner follows the same choice as the Qt parent: the settings dialog's window when
    // there is one, else the window the caller passed.
    void* const settings_window = settings_window_.load();
    void* owner = settings_ && settings_window ? settings_window : progress_parent_;
    progress_ = new Dialog_progress_ui(&Manager::progress_relay, link, notify_out, context_out,
                                       parent, owner);
    Dialog_progress_ui* dialog = progress_.data();
    // Gone once the dialog's own threads are joined.
    connect(dialog, &QObject::destroyed, [link] { delete link; });
    progress_window_ = dialog->windowHandle();
    connect(dialog, &QObject::destroyed, this, [this] { progress_window_ = nullptr; });
    // Makes the dialog modal without exec(), so the slot returns and the waiting caller goes on
    // while the dialog stays open. It has to precede show(), since changing modality has no effect
    // on a visible window.
    dialog->setAttribute(Qt::WA_ShowModal);
    dialog->show();
    UI_LOG(InfoLog, "[Manager::on_createProgressUi] m_progressUi->show()");
    signal_event(event);
}

std::int32_t Manager::progress_relay(std::int32_t code, void* link) {
    const auto* from = static_cast<const progress_link*>(link);
    Manager* self = from->manager;
    sane::ui_event_callback callback;
    void* context;
    {
        // Held only to check the scan and copy the pair. The callback runs unlocked, because it
        // may call back into closeUi or showProgressUi, which take this non-recursive mutex. For
        // example, a dialog of scan 1 that reports after scan 2 was requested gets 0, and the
        // callback of scan 2 is neither called nor dropped.
        std::lock_guard<std::mutex> g(self->callback_lock_);
        // A dialog of an earlier scan: a later one has its own.
        if (from->scan != self->progress_scan_) return 0;
        callback = self->progress_callback_;
        context = self->progress_context_;
        // Cleared after the copy above, so this code 1 still reaches the caller while later codes
        // of the same scan return 0.
        if (code == 1) self->progress_callback_ = nullptr;
    }
    return callback ? callback(code, context) : 0;
}

void Manager::on_deleteProgressUi(void* event) {
    if (Dialog_progress_ui* dialog = progress_.data()) {
        dialog->setDetached();
        dialog->clearCallback();
        delete dialog;
    }
    signal_event(event);
}

// ---------------------------------------------------------------------------------------------
// Settings dialog.

void Manager::showSettingUi(SANE_Handle handle, void* parent, const sane::SaneEntryTable* table,
                            const char* device_name, bool with_scan,
                            sane::ui_event_callback callback, void* context,
                            sane::progress_notify_func* notify, void** notify_context) {
    settings_handle_ = handle;
    settings_parent_ = parent;
    // Copied into a member because the dialog receives its address and stays open after the
    // caller's call has returned. A null table becomes an empty one.
    settings_table_ = table ? *table : sane::SaneEntryTable{};
    settings_device_ = text_or_empty(device_name);
    settings_with_scan_ = with_scan;
    {
        std::lock_guard<std::mutex> g(callback_lock_);
        settings_callback_ = callback;
        settings_context_ = context;
        settings_notify_out_ = notify;
        settings_context_out_ = notify_context;
    }
    // Returns once the dialog is shown, not when the user is done with it; what the user does
    // arrives through settings_relay.
    request([this](void* event) {
        emit createSettingUi(event);
        UI_LOG(InfoLog, "[Manager::showSettingUi] emit createSettingUi(%llu)",
               static_cast<unsigned long long>(winmsg::current_thread_id()));
    });
}

void Manager::on_createSettingUi(void* event) {
    // The old dialog has to go before the new one is set up: its destroyed handler clears
    // settings_window_, which would otherwise wipe the new handle.
    if (lumo_settingdialog* old = settings_.data()) {
        old->setDetached();
        delete old;
    }
    sane::progress_notify_func* notify_out;
    void** context_out;
    {
        std::lock_guard<std::mutex> g(callback_lock_);
        notify_out = settings_notify_out_;
        context_out = settings_context_out_;
    }
    QWidget* parent = qt_parent_for(settings_parent_);
    auto* dialog = new lumo_settingdialog(
        this, settings_handle_, &settings_table_, settings_with_scan_, settings_device_,
        &current_cfg, &Manager::settings_relay, this, notify_out, context_out, parent);
    settings_ = dialog;
    auto* mirror = new window_mirror(dialog, static_cast<winmsg::window_handle>(settings_parent_));
    // Published for uiHandle and for closeUi, which takes a non-null value as the sign that a
    // settings window still exists.
    settings_window_ = mirror->handle();
    connect(dialog, &QObject::destroyed, this, [this] { settings_window_ = nullptr; });
    dialog->setAttribute(Qt::WA_ShowModal);
    // With no parent window to keep it in front, the dialog asks to stay on top.
    if (!parent) dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    dialog->show();
    // A window manager may not map the dialog at its first show; look once more shortly after.
    QTimer::singleShot(
        100, Qt::PreciseTimer, this,
        [dialog = QPointer<lumo_settingdialog>(dialog), with_parent = parent != nullptr] {
            // The user or closeUi may have removed the dialog within the 100 ms, which the
            // QPointer shows. The timer's context object likewise drops the call if the Manager
            // itself is gone.
            if (!dialog) return;
            const QWindow* window = dialog->windowHandle();
            if (window && window->isExposed()) {
                UI_LOG(DebugLog, "Window is exposed and on screen.");
                return;
            }
            UI_LOG(InfoLog, "Window is not exposed and on screen, call func 'show()' again.");
            // Changing window flags hides a visible widget, so the show() below has to come after
            // this.
            if (!with_parent)
                dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
            dialog->show();
        });
    UI_LOG(InfoLog, "[Manager::on_createSettingUi] m_settingUi->show()");
    signal_event(event);
}

std::int32_t Manager::settings_relay(std::int32_t code, void* manager) {
    auto* self = static_cast<Manager*>(manager);
    sane::ui_event_callback callback;
    void* context;
    {
        std::lock_guard<std::mutex> g(self->callback_lock_);
        callback = self->settings_callback_;
        context = self->settings_context_;
    }
    // Lets go of a dialog that is closing by itself, so that the create and delete slots do not
    // delete it a second time. Code 3 leaves it open and therefore tracked.
    if (code != 3) self->settings_ = nullptr;
    return callback ? callback(code, context) : 0;
}

void Manager::on_deleteSettingUi(void* event) {
    // The pointer may already be empty, for instance after settings_relay let go of the dialog.
    // The event is signalled all the same because closeUi waits for it.
    if (lumo_settingdialog* dialog = settings_.data()) {
        dialog->setDetached();
        dialog->clearCallback();
        delete dialog;
    }
    signal_event(event);
}

// ---------------------------------------------------------------------------------------------
// Message box.

std::int32_t Manager::showMessageBoxUi(void* parent, std::int32_t type, const char* title,
                                       const char* text, std::int32_t flags) {
    // Reset so that an earlier answer cannot be returned again.
    box_result_ = 0;
    box_parent_ = parent;
    box_type_ = type;
    box_title_ = text_or_empty(title);
    box_text_ = text_or_empty(text);
    box_flags_ = flags;
    request([this](void* event) { emit createMessageBoxUi(event); });
    return box_result_;
}

void Manager::on_createMessageBoxUi(void* event) {
    // A null title was stored as empty, so it gets the translated default too. Texts from the
    // caller are read as UTF-8.
    const QString title = box_title_.empty() ? QCoreApplication::translate("Manager", "Prompt")
                                             : QString::fromUtf8(box_title_.c_str());
    const QMessageBox::StandardButtons buttons =
        box_flags_ == 1 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    delete box_.data();
    auto* box = new QMessageBox(icon_for(box_type_), title, QString::fromUtf8(box_text_.c_str()),
                                buttons, qt_parent_for(box_parent_));
    box_ = box;
    box->setWindowFlags(Qt::WindowFlags(0x4001B));
    auto* mirror = new window_mirror(box, static_cast<winmsg::window_handle>(box_parent_));
    box_window_ = mirror->handle();
    // Runs a nested event loop, so the slot stays here until the box closes while queued slots
    // such as on_deleteMessageBoxUi still run.
    const int answer = box->exec();
    box_window_ = nullptr;
    // Yes is 1 and No is 2; Ok and a box rejected by closeUi both come out as 0.
    box_result_ = answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 2 : 0;
    // Goes through the QPointer because a parent destroyed during exec() takes the box with it,
    // and the plain pointer would then dangle.
    delete box_.data();
    signal_event(event);
}

void Manager::on_deleteMessageBoxUi(void* event) {
    // Only ends the exec() in on_createMessageBoxUi; that slot is still on the stack and does the
    // deleting itself.
    if (QMessageBox* box = box_.data()) box->reject();
    signal_event(event);
}

// ---------------------------------------------------------------------------------------------
// Abnormal-image prompt.

std::int32_t Manager::showAbnormalImgUi(const unsigned char* record) {
    abnormal_result_ = 0;
    LumoImage image = nullptr;
    if (record) {
        // Zeroed first, so fields not filled in below are 0.
        LumoImageInfo info{};
        info.width = LumoUInt(record_int(record, 16));
        info.height = LumoUInt(record_int(record, 20));
        info.type = image_type_of(record_int(record, 4), record_int(record, 24));
        info.widthStep = LumoUInt(record_int(record, 12));
        info.origin = LUMO_ORIGIN_TOP_LEFT;
        void* rows = nullptr;
        // The pointer sits at offset 36, which is no multiple of 8, so on a 64-bit build it cannot
        // be read through a cast.
        std::memcpy(&rows, record + 36, sizeof(rows));
        // A record the base library refuses (no type, no size, short rows) shows no picture.
        if (LumoBase_CreateImageWithData(rows, &info, &image) != 0) image = nullptr;
    }
    request([this, image](void* event) { emit createAbnormalImgUi(event, image_ref{image}); });
    // The prompt only borrows the image. request() returns after the slot has deleted the prompt,
    // so nothing on the UI thread uses the handle any more.
    if (image) LumoBase_DestroyImage(image);
    return abnormal_result_;
}

void Manager::on_createAbnormalImgUi(void* event, image_ref image) {
    // Prefers the progress dialog, then the settings dialog; with neither open the parent is null
    // and the prompt stands alone.
    QWidget* parent = progress_ ? static_cast<QWidget*>(progress_.data())
                                : static_cast<QWidget*>(settings_.data());
    delete abnormal_.data();
    auto* prompt = new Dialog_abnormal_img_select(image.image, parent);
    abnormal_ = prompt;
    new window_mirror(prompt, nullptr);
    prompt->exec();
    // Has to be read before the delete below, as the answer lives in the prompt.
    abnormal_result_ = prompt->result_value();
    delete abnormal_.data();
    signal_event(event);
}

void Manager::on_deleteAbnormalImgUi(void* event) {
    if (Dialog_abnormal_img_select* prompt = abnormal_.data()) prompt->reject();
    signal_event(event);
}

// ---------------------------------------------------------------------------------------------
// Device choice.

std::int32_t Manager::showDeviceSelect(const sane::device_choice_record* records,
                                       std::int32_t count) {
    // A null or empty list does not skip the dialog; it opens with no devices.
    device_result_ = -1;
    devices_.clear();
    if (records && count > 0) devices_.assign(records, records + count);
    request([this](void* event) { emit createDeviceSelect(event); });
    return device_result_;
}

void Manager::on_createDeviceSelect(void* event) {
    Dialog_device_select dialog(devices_, nullptr);
    new window_mirror(&dialog, nullptr);
    dialog.exec();
    device_result_ = dialog.result_value();
    signal_event(event);
}

// ---------------------------------------------------------------------------------------------
// Closing and windows.

void Manager::forgetCallbacks() {
    // From here on both relays find a null callback and return 0. One that copied its callback
    // before this point still completes its call.
    std::lock_guard<std::mutex> g(callback_lock_);
    progress_callback_ = nullptr;
    progress_context_ = nullptr;
    progress_notify_out_ = nullptr;
    progress_context_out_ = nullptr;
    settings_callback_ = nullptr;
    settings_context_ = nullptr;
    settings_notify_out_ = nullptr;
    settings_context_out_ = nullptr;
}

void Manager::closeUi(std::int32_t mask) {
    // The mask is a set of bits: 3 closes progress and settings. -1 has every bit set, so it
    // closes all four windows and then forgets the callbacks too. These emits pass no event, so
    // from another thread they are only queued and not waited for.
    if (mask & 1) emit deleteProgressUi(nullptr);
    // The settings dialog is a window of its own until the UI thread has deleted it; a caller
    // that goes on to end the process would have Qt torn down under that deletion, so the
    // caller waits for it (keeping its own messages moving).
    if ((mask & 2) && settings_window_.load())
        request([this](void* event) { emit deleteSettingUi(event); });
    if (mask & 4) emit deleteMessageBoxUi(nullptr);
    if (mask & 8) emit deleteAbnormalImgUi(nullptr);
    if (mask == -1) forgetCallbacks();
}

void* Manager::uiHandle(std::int32_t which) const {
    // Uses the same values as the bits of closeUi. There is no case for 8, so the image prompt has
    // no handle to ask for; a window that is not open gives null as well.
    switch (which) {
        case 1:
            return progress_window_.load();
        case 2:
            return settings_window_.load();
        case 4:
            return box_window_.load();
        default:
            return nullptr;
    }
}

}  // namespace qarn::twainui
