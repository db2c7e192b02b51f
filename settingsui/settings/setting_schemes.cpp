// The settings dialog's scheme row, templates, device information, the OK, Cancel and Scan
// buttons and the three tools that write their result to the device.
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "common/ui_log.h"
#include "schemes/input_dialog.h"
#include "schemes/scheme_apply.h"
#include "settings/option_codec.h"
#include "settings/scheme_template.h"
#include "settings/setting_dialog.h"

namespace qarn::twainui {

namespace {

// The names Add new refuses besides the listed ones: the default scheme under all its names.
const char* const reserved_names[] = {"Default setting", "default_setting", "默认设置"};

// The values index scheme_buttons_ and the names table in build_scheme_box(). The first six must
// also keep the order of its texts table, because its loop runs over plain numbers: texts[2] is
// "Delete", so remove_one has to stay 2. restore stays last, since its button is built apart from
// that loop.
enum scheme_button {
    add_new,
    save,
    remove_one,
    remove_all,
    import_template,
    export_template,
    restore
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The scheme box.

void lumo_settingdialog::build_scheme_box(QLayout* layout) {
    // The caller has to pass a QVBoxLayout: the cast is not checked at run time, and addSpacing()
    // and the stretch argument used below do not exist on QLayout.
    auto* box = static_cast<QVBoxLayout*>(layout);
    // Close spacing: what the buttons leave is the mismatch note's.
    box->addSpacing(10);
    auto* label = new QLabel(tr_("existing configuration scheme"));
    label->setFixedWidth(200);
    label->setWordWrap(true);
    box->addWidget(label);
    scheme_list_ = new QComboBox();
    scheme_list_->setObjectName(QStringLiteral("scheme_list"));
    scheme_list_->setFixedWidth(200);
    box->addWidget(scheme_list_);
    box->addSpacing(6);
    // The list has to be filled before listed_scheme_name() is asked, since that name follows from
    // the selected entry.
    fill_scheme_list();
    const bool matched = store_ && listed_scheme_name() == store_->current_scheme_name();

    // QT_TR_NOOP only marks the texts for translation. The lookup happens in tr_() when a button
    // is made, so the static table does not freeze the language of the first dialog.
    static const char* const texts[6] = {
        QT_TR_NOOP("Add new"),         QT_TR_NOOP("Save"),
        QT_TR_NOOP("Delete"),          QT_TR_NOOP("Delete all"),
        QT_TR_NOOP("Import template"), QT_TR_NOOP("Export template")};
    static const char* const names[7] = {"scheme_add",        "scheme_save",   "scheme_delete",
                                         "scheme_delete_all", "scheme_import", "scheme_export",
                                         "scheme_restore"};
    // Restore is left out of this loop: it is added after the note area, which puts it at the
    // bottom of the box. Its name is still entry 6 of names.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(tr_(texts[i]));
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setFixedWidth(110);
        box->addWidget(button);
        box->addSpacing(6);
        connect(button, &QPushButton::clicked, this,
                &lumo_settingdialog::slot_pushButton_scheme_management);
        scheme_buttons_[i] = button;
    }
    scheme_buttons_[import_template]->setEnabled(matched);
    scheme_buttons_[export_template]->setEnabled(matched);

    // The note takes the room the box has left under the buttons, and scrolls where a language
    // or a font needs more lines than that: the box keeps its size on every screen.
    mismatch_note_ = new QLabel();
    mismatch_note_->setObjectName(QStringLiteral("scheme_mismatch"));
    mismatch_note_->setWordWrap(true);
    mismatch_note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mismatch_note_->setStyleSheet(QStringLiteral("color:red;"));
    auto* note_area = new QScrollArea();
    note_area->setObjectName(QStringLiteral("scheme_mismatch_area"));
    note_area->setFrameShape(QFrame::NoFrame);
    // The label follows the width of the viewport, so with the horizontal bar off a long note
    // wraps and grows downwards only.
    note_area->setWidgetResizable(true);
    note_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_area->viewport()->setAutoFillBackground(false);
    note_area->setWidget(mismatch_note_);
    // This has to follow setWidget(), which turns the label's background filling on.
    mismatch_note_->setAutoFillBackground(false);
    box->addWidget(note_area, 1);
    auto* restore_button = new QPushButton(tr_("Restore"));
    restore_button->setObjectName(QString::fromLatin1(names[restore]));
    restore_button->setFixedWidth(110);
    box->addWidget(restore_button);
    connect(restore_button, &QPushButton::clicked, this,
            &lumo_settingdialog::slot_pushButton_scheme_management);
    scheme_buttons_[restore] = restore_button;
    // Both updates come last, when the list, the note and all seven buttons exist.
    update_scheme_prompt();
    update_scheme_buttons();
}

void lumo_settingdialog::fill_scheme_list() {
    // clear(), addItem() and setCurrentIndex() would each report index changes. Blocked, a refill
    // runs no slot connected to the list, and a caller that wants the listed scheme applied calls
    // on_current_scheme_changed() itself, as scheme_import() does.
    QSignalBlocker quiet(scheme_list_);
    scheme_list_->clear();
    // Without a store the list still gets one entry, so it is never blank. Its text comes from the
    // "QObject" translation context, not from the dialog's own.
    if (!store_) {
        scheme_list_->addItem(QCoreApplication::translate("QObject", "default_setting"));
        return;
    }
    std::vector<std::string> names;
    store_->scheme_names(names);
    for (const std::string& n : names) scheme_list_->addItem(QString::fromStdString(n));
    // The list holds the store's schemes in its order, the default one first.
    const int current = store_->current_list_index();
    // An index past the end falls back to the first entry: with three names, 2 is kept and 3
    // becomes 0.
    scheme_list_->setCurrentIndex(current < scheme_list_->count() ? current : 0);
}

// Takes over the caller's reference: the old scheme is released, and the new one gets no
// add_ref(). Callers pass a newly created scheme or the result of find_scheme() and must not
// release it afterwards. Null is allowed and leaves no current scheme.
void lumo_settingdialog::set_current_scheme(gb::sane_config_schm* scheme) {
    if (scheme_) scheme_->release();
    scheme_ = scheme;
}

void lumo_settingdialog::apply_to_device(gb::sane_config_schm* scheme) {
    apply_scheme_to_device(handle_, &table_, scheme);
}

// Makes the listed entry the current scheme. The scheme is written to the device before
// refresh_all(), so that the controls show what the device holds afterwards. Without a store, or
// when the name is not found, a null scheme is passed on, as in restore_2_default_settings().
void lumo_settingdialog::on_current_scheme_changed() {
    update_scheme_buttons();
    const std::string name = listed_scheme_name();
    set_current_scheme(store_ ? store_->find_scheme(name.c_str()) : nullptr);
    apply_to_device(scheme_);
    refresh_all();
    update_scheme_prompt();
}

// Leaves scheme_ and the controls as they are. The delete methods therefore call refresh_all()
// right after it.
void lumo_settingdialog::restore_2_default_settings() {
    apply_to_device(nullptr);
    update_scheme_prompt();
}

void lumo_settingdialog::slot_pushButton_scheme_management() {
    // The action is chosen by the button that sent the signal. Called directly, outside a signal,
    // sender() is null and no action runs.
    QObject* from = sender();
    // scheme_add(), scheme_save(), the delete methods and scheme_restore() use store_ without a
    // check of their own, so they rely on this one.
    if (!store_) return;
    if (from == scheme_buttons_[add_new])
        scheme_add();
    else if (from == scheme_buttons_[save])
        scheme_save();
    else if (from == scheme_buttons_[remove_one])
        scheme_delete();
    else if (from == scheme_buttons_[remove_all])
        scheme_delete_all();
    else if (from == scheme_buttons_[import_template])
        scheme_import();
    else if (from == scheme_buttons_[export_template])
        scheme_export();
    else if (from == scheme_buttons_[restore])
        scheme_restore();
    // Runs after a cancelled or refused action too, not just after a successful one.
    update_scheme_buttons();
}

void lumo_settingdialog::scheme_add() {
    int index = -1;
    const QString text = current_scheme_entry(&index);
    if (text.isEmpty() || index == -1) return;
    // The proposal is a whole name that Add takes: neither listed nor reserved.
    QStringList taken;
    for (int i = 0; i < scheme_list_->count(); ++i) taken << scheme_list_->itemText(i);
    for (const char* reserved : reserved_names) taken << QString::fromUtf8(reserved);
    Dialog_Input input(this);
    input.set_text(Dialog_Input::proposal(text, taken));
    input.setWindowTitle(tr_("Add new scheme"));
    if (input.exec() != QDialog::Accepted) return;
    const QString name = input.get_text();
    // The comparison respects case: with "Photo" listed, "photo" passes this check.
    bool refused = scheme_list_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    for (const char* reserved : reserved_names)
        refused = refused || name == QString::fromUtf8(reserved);
    // A name the store would not keep (such as "global") is refused here too: it would stand in
    // the list without a scheme behind it.
    auto* scheme = new gb::sane_config_schm();
    const std::string utf8 = name.toUtf8().toStdString();
    if (!refused) {
        // A throwaway store tries the name, so a refusal leaves store_ untouched. The scheme
        // outlives the probe because this method still holds its own reference.
        auto* probe = new gb::scanner_cfg();
        refused = !probe->add_scheme(scheme, utf8.c_str());
        probe->release();
    }
    if (refused) {
        // Nothing has taken over the new scheme yet, so its reference has to be dropped here. A
        // listed, a reserved and an unusable name all end in the same message.
        scheme->release();
        QMessageBox::information(this, tr_("tips"), tr_("The configuration scheme already exists"),
                                 QMessageBox::Ok);
        return;
    }
    {
        QSignalBlocker quiet(scheme_list_);
        scheme_list_->addItem(name);
    }
    // The outgoing scheme has to be ended before set_current_scheme() releases it, as it may not
    // exist afterwards.
    if (scheme_) scheme_->end_setting(true);
    scheme->set_name(utf8);
    // scheme_ has to be the new scheme before capture_settings() is called without an argument.
    // The store receives it after the capture, and save() comes last so that the file includes it.
    set_current_scheme(scheme);
    capture_settings();
    store_->add_scheme(scheme_, utf8.c_str());
    store_->save(nullptr);
    {
        // Selected silently: scheme_ already is the new scheme, so there is nothing to fetch or
        // write to the device. addItem() appended the name, so with four entries it is index 3.
        QSignalBlocker quiet(scheme_list_);
        scheme_list_->setCurrentIndex(scheme_list_->count() - 1);
    }
    update_scheme_prompt();
}

void lumo_settingdialog::scheme_save() {
    const std::string name = listed_scheme_name();
    gb::sane_config_schm* scheme = store_->find_scheme(name.c_str());
    // The settings go into the store's scheme of the listed name, or into scheme_ when the store
    // has none by that name. The reference from find_scheme() is released here, because scheme_
    // does not take it over.
    capture_settings(scheme ? scheme : scheme_);
    store_->save(nullptr);
    if (scheme) scheme->release();
    update_scheme_prompt();
}

void lumo_settingdialog::scheme_delete() {
    int index = -1;
    const QString name = current_scheme_entry(&index);
    if (name.isEmpty()) return;
    const QString question = tr_("Are you sure you want to delete the configuration ") +
                             QStringLiteral("\"") + name + QStringLiteral("\"") + tr_(" ?");
    // Anything but Yes keeps the scheme, including closing the question with Escape.
    if (QMessageBox::question(this, tr_("be sure to delete the configuration"), question,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const std::string utf8 = name.toUtf8().toStdString();
    // Fetched before remove_scheme(): the reference keeps the object alive, so it can still be
    // compared with scheme_ after the store has dropped it.
    gb::sane_config_schm* scheme = store_->find_scheme(utf8.c_str());
    store_->remove_scheme(utf8.c_str());
    scheme_list_->removeItem(index);
    if (scheme) {
        // Compared before the release, while the pointer is certain to be valid.
        const bool was_current = scheme == scheme_;
        scheme->release();
        if (was_current) {
            restore_2_default_settings();
            refresh_all();
        }
    }
    // The list now stands on another entry. This call makes that entry the current scheme and
    // writes it to the device, after any defaults written above.
    on_current_scheme_changed();
    store_->save(nullptr);
}

void lumo_settingdialog::scheme_delete_all() {
    if (QMessageBox::question(this, tr_("be sure to delete the configuration"),
                              tr_("Are you sure you want to delete the configuration?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    restore_2_default_settings();
    refresh_all();
    {
        QSignalBlocker quiet(scheme_list_);
        scheme_list_->clear();
    }
    store_->remove_all_schemes();
    store_->save(nullptr);
    // The names are read back from the store, so the list shows what is left after the removal.
    std::vector<std::string> names;
    store_->scheme_names(names);
    // Signals are on here, unlike in fill_scheme_list(), so slots connected to the list run during
    // the refill. Each added name is selected in turn and the last one stays: two names give index
    // 0, then 1.
    for (const std::string& n : names) {
        scheme_list_->addItem(QString::fromStdString(n));
        scheme_list_->setCurrentIndex(scheme_list_->count() - 1);
    }
}

// Fetches the listed scheme again and writes it to the device, which replaces option values
// changed since it was applied. The list selection does not change.
void lumo_settingdialog::scheme_restore() {
    const std::string name = listed_scheme_name();
    set_current_scheme(store_->find_scheme(name.c_str()));
    apply_to_device(scheme_);
    refresh_all();
    update_scheme_prompt();
}

// ---------------------------------------------------------------------------------------------
// Templates.

// The store's own file: Export copies what the store keeps, and Import writes where the store
// reads next time, whatever the host program is called.
std::string lumo_settingdialog::template_path() const {
    return store_ ? store_->file_path() : std::string();
}

// The chosen template is first written over the store's own file, and a new store is then loaded
// from there. The old store, the scheme and the list are replaced only after that write has
// succeeded.
void lumo_settingdialog::scheme_import() {
    const QString path = QString::fromStdString(template_path());
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr_("Open File"), path, tr_("Config Files(*.cfg)"));
    if (chosen.isEmpty()) return;
    const QString text = orderJson(loadBase64EncodedJsonFile(chosen));
    if (!saveOrderedJson(text, path)) {
        QMessageBox::warning(this, tr_("Prompt"), tr_("Import template failed."), QMessageBox::Ok);
        return;
    }
    auto* fresh = new gb::scanner_cfg();
    fresh->load_file(path.toStdString());
    // The manager's slot and this dialog each hold a reference.
    if (store_slot_) {
        // The new object starts with one reference, which becomes that of store_. This second one
        // belongs to the slot, so either holder can release its own without ending the other's.
        fresh->add_ref();
        if (*store_slot_) (*store_slot_)->release();
        *store_slot_ = fresh;
    }
    // Drops the dialog's reference to the old store; the slot's was dropped separately above.
    // scheme_ still comes from the old store, but the dialog holds its own reference to it until
    // the next set_current_scheme().
    if (store_) store_->release();
    store_ = fresh;
    set_current_scheme(store_->find_scheme(nullptr));
    apply_to_device(scheme_);
    refresh_all();
    fill_scheme_list();
    // fill_scheme_list() works with signals blocked, so the entry it selected has to be applied by
    // hand.
    on_current_scheme_changed();
}

void lumo_settingdialog::scheme_export() {
    const QString source = QString::fromStdString(template_path());
    QString target = QFileDialog::getSaveFileName(this, tr_("Select save  path"),
                                                  QStringLiteral("."), tr_("Config Files(*.cfg)"));
    if (target.isEmpty()) return;
    // The check ignores case: "office" becomes "office.cfg", while "office.CFG" is kept.
    if (!target.endsWith(QLatin1String(".cfg"), Qt::CaseInsensitive))
        target += QStringLiteral(".cfg");
    if (!copy_template_file(source, target))
        QMessageBox::warning(this, tr_("Prompt"), tr_("Export template failed."), QMessageBox::Ok);
}

// This and the next two methods only forward to the template functions. scheme_import() chains
// them: the document read here goes to orderJson(), and the ordered text to saveOrderedJson().
QJsonDocument lumo_settingdialog::loadBase64EncodedJsonFile(const QString& filePath) {
    return read_template_file(filePath);
}

QString lumo_settingdialog::orderJson(const QJsonDocument& doc1) {
    return ordered_template_text(doc1);
}

bool lumo_settingdialog::saveOrderedJson(const QString& orderedJson, const QString& outputPath) {
    return write_template_file(orderedJson, outputPath);
}

// ---------------------------------------------------------------------------------------------
// Device information.

void lumo_settingdialog::slot_buttonAboutClicked() {
    // One line of the box: a text with a %1 place, the option number to read, and the kind of
    // value. count selects a SANE_Word as the read buffer; otherwise the value is text in a
    // 256-byte buffer.
    struct paragraph {
        const char* text;
        SANE_Int id;
        bool count;
    };
    static const paragraph paragraphs[] = {
        {QT_TR_NOOP("<p>Device model: %1</p>"), 0x8855, false},
        {QT_TR_NOOP("<p>Driver version: %1</p>"), 0x884A, false},
        {QT_TR_NOOP("<p>Firmware number: %1</p>"), 0x8857, false},
        {QT_TR_NOOP("<p>Serial number: %1</p>"), 0x8856, false},
        {QT_TR_NOOP("<p>Roller count: %1</p>"), 0x9902, true},
        {QT_TR_NOOP("<p>History count: %1</p>"), 0x8849, true},
    };
    QString text;
    for (const paragraph& p : paragraphs) {
        QString value;
        if (p.count) {
            SANE_Word n = 0;
            // A failed read is shown as "Not supported", so a count of 0 appears only when the
            // device really answered 0.
            value = read_option(p.id, &n) == SANE_STATUS_GOOD ? QString::number(n)
                                                              : tr_("Not supported");
        } else {
            char buf[256] = {};
            // At most 255 bytes are looked at, so text without a terminator still ends inside the
            // buffer.
            value = read_option(p.id, buf) == SANE_STATUS_GOOD
                        ? QString::fromUtf8(buf, int(strnlen(buf, sizeof(buf) - 1)))
                        : tr_("Not supported");
        }
        text += tr_(p.text).arg(value);
    }
    QMessageBox::about(this, tr_("about ") + QString::fromStdString(device_name_), text);
}

// ---------------------------------------------------------------------------------------------
// OK, Cancel and Scan.

void lumo_settingdialog::slot_buttonOkClicked() {
    // Set before close(), which delivers closeEvent() before it returns. OK is 0, Cancel 1 and
    // Scan 3; 2 is the value before any of these buttons was used.
    close_reason_ = 0;
    close();
}

void lumo_settingdialog::slot_buttonCancelClicked() {
    close_reason_ = 1;
    close();
}

void lumo_settingdialog::slot_buttonScanClicked() {
    close_reason_ = 3;
    // No event is sent once the dialog is detached or its callback cleared; the rest of the method
    // still runs.
    if (!detached_ && event_function_) event_function_(3, event_context_);
    // Tested again because the event function may have led to another close reason in the
    // meantime. With 3 or 0 the scheme is stored; with 1 or 2 the store is left alone.
    if (close_reason_ == 0 || close_reason_ == 3) {
        if (scheme_) scheme_->end_setting(false);
        set_current_scheme(scheme_for_closing());
        if (scheme_ && store_) {
            // Selected before save(), so that the file records the choice.
            store_->select_scheme(scheme_->get_name().c_str());
            store_->save(nullptr);
        }
    }
    load_options();
    // The values just read become the ones a later Cancel returns to. Opened at 200 dpi, set to
    // 300, scanned, then set to 600: Cancel goes back to 300.
    saved_values_ = current_values_;
    // The curve the scan runs with is the one a later Cancel keeps.
    saved_tone_curve_ = tone_curve_;
}

}  // namespace qarn::twainui
