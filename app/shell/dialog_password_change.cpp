/*
 * Asks for the old password and twice for the new one, and hands the new one to the caller. While
 * the user types, a validator and a length limit guard the fields and updateOk switches the OK
 * button. OK first verifies the old password against m_record, then compares the two new entries;
 * either failure warns and leaves the dialog open. The dialog does not change the stored record
 * itself: it only keeps m_newPassword for the caller to read after accept().
 */
#include "dialog_password_change.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "admin_password.h"
#include "prompts.h"

namespace qarn::app {

namespace {

// The rules text in the constructor spells out "8-20" itself, so a change to either limit needs a
// change there and in its translations. The upper limit is enforced by the fields, the lower one
// by updateOk.
constexpr int kMinLength = 8;
constexpr int kMaxLength = 20;
// Only marked for translation here; showRulesTip looks the text up when it is shown, in the
// language then in use.
constexpr char kRulesTip[] =
    QT_TRANSLATE_NOOP("Dialog_PasswordChange",
                      "Password only allowed to use numbers, English and special characters.");

QString trChange(const char* key) {
    return QCoreApplication::translate("Dialog_PasswordChange", key);
}

}  // namespace

Dialog_PasswordChange::Dialog_PasswordChange(const std::string& passwordRecord, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_record(passwordRecord) {
    setObjectName("Dialog_PasswordChange");
    setWindowTitle(trChange("Change password"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    // Builds one row of label and field and returns the field. The object names matter beyond
    // styling: the field's name is what ties it to its textChanged and inputRejected slots.
    const auto addRow = [&](const char* rowName, const char* labelName, const char* labelText,
                            const char* editName) {
        auto* row = new QHBoxLayout();
        row->setObjectName(rowName);
        auto* label = new QLabel(trChange(labelText), this);
        label->setObjectName(labelName);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(editName);
        row->addWidget(label);
        row->addWidget(edit);
        layout->addLayout(row);
        return edit;
    };
    m_old =
        addRow("horizontalLayout", "lab_oldPassword",
               QT_TRANSLATE_NOOP("Dialog_PasswordChange", "Old password:"), "lineEdit_oldPassword");
    m_new =
        addRow("horizontalLayout_2", "lab_newPassword",
               QT_TRANSLATE_NOOP("Dialog_PasswordChange", "New password:"), "lineEdit_newPassword");
    m_confirm = addRow("horizontalLayout_3", "lab_confirmPassword",
                       QT_TRANSLATE_NOOP("Dialog_PasswordChange", "Confirm new password:"),
                       "lineEdit_confirmPassword");
    auto* show = new QCheckBox(trChange("Show password"), this);
    show->setObjectName("cbtn_showPassword");
    layout->addWidget(show);
    auto* rules = new QLabel(
        trChange("Password only allowed to use numbers, English and special characters.\n"
                 "Password length should between 8-20 charactors."),
        this);
    rules->setObjectName("label_4");
    rules->setWordWrap(true);
    layout->addWidget(rules);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout_4");
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(trChange("OK"), this);
    m_ok->setObjectName("btn_ok");
    // The fields start empty, so OK starts off; updateOk runs on each text change from then on.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(trChange("Cancel"), this);
    cancel->setObjectName("btn_cancel");
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // One validator serves the three fields. The pattern must match the whole text, so a key such
    // as a space, "$" or "-" is refused and raises inputRejected. An empty field counts as
    // unfinished, not as wrong, and can therefore be cleared.
    auto* validator =
        new QRegularExpressionValidator(QRegularExpression("[a-zA-Z0-9!@#%^&*()_]+$"), this);
    // Keeps the placeholders as untranslated keys next to their fields, so that the loop can apply
    // the shared settings and translate in one place.
    const struct {
        QLineEdit* edit;
        const char* placeholder;
    } edits[] = {{m_old, QT_TRANSLATE_NOOP("Dialog_PasswordChange", "Type old password")},
                 {m_new, QT_TRANSLATE_NOOP("Dialog_PasswordChange", "Type new password")},
                 {m_confirm, QT_TRANSLATE_NOOP("Dialog_PasswordChange", "Retype new password")}};
    for (const auto& e : edits) {
        e.edit->setEchoMode(QLineEdit::Password);
        e.edit->setMaxLength(kMaxLength);
        e.edit->setValidator(validator);
        e.edit->setPlaceholderText(trChange(e.placeholder));
    }
    // Needs the object names given above; before them no slot would be found.
    QMetaObject::connectSlotsByName(this);
    // 440 x 190, taller where a language's rules need more lines.
    const int height = std::max(190, layout->hasHeightForWidth() ? layout->heightForWidth(440)
                                                                 : layout->sizeHint().height());
    resize(440, height);
    // The same size is the upper bound, so the dialog cannot be enlarged past it.
    setMaximumSize(440, height);
}

void Dialog_PasswordChange::updateOk(const QString& edited) {
    // Seven characters in either new field keep OK off; eight in all three fields switch it on.
    // Whether the old password is right and the new ones agree is left to the click on OK.
    m_ok->setEnabled(edited.size() >= kMinLength && m_new->text().size() >= kMinLength &&
                     m_confirm->text().size() >= kMinLength);
}

void Dialog_PasswordChange::on_lineEdit_oldPassword_textChanged(const QString& text) {
    updateOk(text);
}

void Dialog_PasswordChange::on_lineEdit_newPassword_textChanged(const QString& text) {
    updateOk(text);
}

void Dialog_PasswordChange::on_lineEdit_confirmPassword_textChanged(const QString& text) {
    updateOk(text);
}

void Dialog_PasswordChange::showRulesTip(QLineEdit* edit) {
    // Shown at the field's top left corner. Qt raises inputRejected for a forbidden character and
    // also for typing past the maximum length, so a 21st character brings up this tip too.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, 0)), trChange(kRulesTip), edit);
}

void Dialog_PasswordChange::on_lineEdit_oldPassword_inputRejected() { showRulesTip(m_old); }

void Dialog_PasswordChange::on_lineEdit_newPassword_inputRejected() { showRulesTip(m_new); }

void Dialog_PasswordChange::on_lineEdit_confirmPassword_inputRejected() { showRulesTip(m_confirm); }

void Dialog_PasswordChange::on_cbtn_showPassword_toggled(bool checked) {
    for (QLineEdit* edit : {m_old, m_new, m_confirm})
        edit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::PasswordEchoOnEdit);
}

void Dialog_PasswordChange::on_btn_ok_clicked() {
    // Checked before the new entries are compared, so a wrong old password is the first thing
    // reported. toStdString() passes the text as UTF-8.
    if (!verifyAdminPassword(m_old->text().toStdString(), m_record)) {
        prompts().warning(this, trChange("Warning"),
                          trChange("Old password incorrect.\nPlease try again."));
        return;
    }
    if (m_new->text() != m_confirm->text()) {
        prompts().warning(this, trChange("Warning"),
                          trChange("New password and confirm password are not matched.\nPlease "
                                   "make sure the two passwords are the same."));
        return;
    }
    // Set only on this path, so after a cancel getNewPassword() returns an empty string.
    m_newPassword = m_new->text();
    accept();
}

void Dialog_PasswordChange::on_btn_cancel_clicked() { reject(); }

}  // namespace qarn::app
