/*
 * Asks for the administrator's password and accepts only when it verifies against the record given
 * to the constructor. The constructor builds the form and connects the slots by object name.
 * Typing enables the sign-in button, the check box switches the echo mode, and a wrong password
 * leaves the dialog open for another try. The caller learns the outcome from the dialog's accepted
 * or rejected result.
 */
#include "dialog_admin.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "admin_password.h"
#include "prompts.h"

namespace qarn::app {

namespace {

QString trAdmin(const char* key) { return QCoreApplication::translate("Dialog_Admin", key); }

}  // namespace

// The record is copied into the dialog, so the caller's string need not outlive the constructor.
Dialog_Admin::Dialog_Admin(const std::string& passwordRecord, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_record(passwordRecord) {
    setObjectName("Dialog_Admin");
    resize(379, 119);
    setMaximumSize(400, 130);
    setWindowTitle(trAdmin("Account sign in"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");

    auto* accountRow = new QHBoxLayout();
    accountRow->setObjectName("horizontalLayout_3");
    auto* account = new QLabel(trAdmin("Account:"), this);
    account->setObjectName("lab_account");
    account->setMinimumWidth(54);
    auto* icon = new QLabel(this);
    icon->setObjectName("lab_adminIcon");
    icon->setMaximumSize(20, 20);
    icon->setScaledContents(true);
    auto* accountName = new QLabel(trAdmin("Administrator"), this);
    accountName->setObjectName("lab_accountName");
    accountRow->addWidget(account);
    accountRow->addWidget(icon);
    accountRow->addWidget(accountName);
    accountRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(accountRow);

    auto* passwordRow = new QHBoxLayout();
    passwordRow->setObjectName("horizontalLayout");
    auto* password = new QLabel(trAdmin("password:"), this);
    password->setObjectName("lab_password");
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName("lineEdit");
    m_showPassword = new QCheckBox(trAdmin("Show password"), this);
    m_showPassword->setObjectName("cbtn_showPassword");
    passwordRow->addWidget(password);
    passwordRow->addWidget(m_lineEdit, 1);
    passwordRow->addWidget(m_showPassword);
    layout->addLayout(passwordRow);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName("horizontalLayout_2");
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_signIn = new QPushButton(trAdmin("Sign In"), this);
    m_signIn->setObjectName("btn_signIn");
    // Starts disabled because the field is empty and textChanged has not fired yet;
    // on_lineEdit_textChanged takes over from the first character.
    m_signIn->setEnabled(false);
    auto* cancel = new QPushButton(trAdmin("Cancel"), this);
    cancel->setObjectName("btn_cancel");
    buttonRow->addWidget(m_signIn);
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);

    m_lineEdit->setPlaceholderText(trAdmin("Type password"));
    m_lineEdit->setEchoMode(QLineEdit::Password);
    // Input is limited to 20 characters, so the text handed to the verification is never longer
    // than that.
    m_lineEdit->setMaxLength(20);
    const QPixmap admin(":images/image_rsc/statusbar/statusBar_admin.png");
    // If the picture is not in the resources, the icon label just stays empty.
    if (!admin.isNull())
        icon->setPixmap(
            admin.scaled(icon->maximumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The widgets must already have their object names here: renaming lineEdit, for example, would
    // cut off on_lineEdit_textChanged and the sign-in button would stay disabled.
    QMetaObject::connectSlotsByName(this);
}

void Dialog_Admin::on_lineEdit_textChanged(const QString& text) {
    m_signIn->setEnabled(!text.isEmpty());
}

void Dialog_Admin::on_cbtn_showPassword_toggled(bool checked) {
    m_lineEdit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
}

// The text is checked as UTF-8, which is what toStdString yields. After a failed check the typed
// text stays in the field, so the user can correct it.
void Dialog_Admin::on_btn_signIn_clicked() {
    if (verifyAdminPassword(m_lineEdit->text().toStdString(), m_record)) {
        accept();
        return;
    }
    prompts().warning(this, trAdmin("Warning"), trAdmin("Password incorrect. Please try again."));
}

void Dialog_Admin::on_btn_cancel_clicked() { reject(); }

}  // namespace qarn::app
