// The sign-in dialog shown before the main window: account "admin" (fixed) and a password that
// the stored value decides (password_store.h).
#ifndef QARN_FWTOOL_LOGIN_DIALOG_H
#define QARN_FWTOOL_LOGIN_DIALOG_H

#include <QDialog>

#include "password_store.h"

class QLineEdit;
class QPushButton;

namespace qarn::fwtool {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& account, const PasswordCheck& password, QWidget* parent = nullptr);

private slots:
    void on_btnLogin_clicked();
    void on_btnHelp_clicked();
    void on_btnExit_clicked();

private:
    const QString m_account;
    const PasswordCheck m_password;
    QLineEdit* m_editAccount = nullptr;
    QLineEdit* m_editPassword = nullptr;
};

}  // namespace qarn::fwtool

#endif
