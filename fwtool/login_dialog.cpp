/*
 * Builds the sign-in form in code and accepts only when the typed password matches the stored one.
 * The button slots are bound by object name, so the names given to the buttons and the names of
 * the slots must stay in step. A successful sign-in may also replace the stored password value.
 */
#include "login_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "tool_config.h"
#include "tool_log.h"

namespace qarn::fwtool {

namespace {

// A row widget at a fixed place holding a spacer, the given widgets and a spacer.
QWidget* row(QWidget* parent, const char* name, const QRect& geometry,
             std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget* w : widgets) {
        // The widgets are created without a parent; here the box becomes their owner and they join
        // the dialog's tree.
        w->setParent(box);
        layout->addWidget(w);
    }
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return box;
}

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

LoginDialog::LoginDialog(const QString& account, const PasswordCheck& password, QWidget* parent)
    : QDialog(parent), m_account(account), m_password(password) {
    setObjectName("LoginDialog");
    setFixedSize(498, 328);
    m_editAccount = named(new QLineEdit(account), "editAccount");
    m_editAccount->setEnabled(false);
    m_editPassword = named(new QLineEdit, "editPassword");
    m_editPassword->setEchoMode(QLineEdit::Password);
    auto* login = named(new QPushButton(tr("login")), "btnLogin");
    auto* help = named(new QPushButton(tr("help")), "btnHelp");
    auto* exit = named(new QPushButton(tr("exit")), "btnExit");
    row(this, "horizontalLayoutWidget", QRect(40, 50, 401, 51),
        {named(new QLabel(tr("account")), "label"), m_editAccount});
    row(this, "horizontalLayoutWidget_2", QRect(39, 120, 401, 51),
        {named(new QLabel(tr("password")), "label_2"), m_editPassword});
    row(this, "widget", QRect(80, 220, 331, 25), {login, help, exit});
    // Hidden but still created, so that on_btnHelp_clicked finds its button when the slots are
    // bound.
    help->hide();
    // Lets Enter in the password field sign in.
    login->setDefault(true);
    setWindowTitle(tr("Login"));
    setWindowIcon(QIcon(":images/image_rsc/logo/logo.ico"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Has to follow the rows: it searches the dialog's children for btnLogin, btnHelp and btnExit.
    QMetaObject::connectSlotsByName(this);
}

void LoginDialog::on_btnLogin_clicked() {
    const QString typed = m_editPassword->text();
    if (m_editAccount->text() == m_account && m_password.matches(typed)) {
        // An older transposed value signs in this once; the salted record takes its place.
        const QString record = m_password.replacementFor(typed);
        // A failed write is only logged: the password was right, so the sign-in goes on.
        if (!record.isEmpty() && !writeConfigValue("login", "password", record))
            toolLog("the stored password could not be replaced by its salted record");
        accept();
        return;
    }
    // Only the log tells an unusable stored value from a mistyped password; the user sees the same
    // message for both.
    if (!m_password.usable())
        toolLog("the stored password holds no usable password; sign-in refused");
    QMessageBox box(QMessageBox::Information, tr("tips"), tr("wrong account or password"),
                    QMessageBox::Ok, this);
    box.exec();
}

void LoginDialog::on_btnHelp_clicked() {}

void LoginDialog::on_btnExit_clicked() { reject(); }

}  // namespace qarn::fwtool
