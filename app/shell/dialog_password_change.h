// The administrator's password change: the old password, the new one twice, within the rules of
// the password pattern (8 to 20 letters, digits or !@#%^&*()_).
#ifndef QARN_APP_SHELL_DIALOG_PASSWORD_CHANGE_H
#define QARN_APP_SHELL_DIALOG_PASSWORD_CHANGE_H

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace qarn::app {

class Dialog_PasswordChange : public QDialog {
    Q_OBJECT
public:
    // passwordRecord: the stored record of the current password (admin_password.h).
    Dialog_PasswordChange(const std::string& passwordRecord, QWidget* parent = nullptr);

    // The new password, after the dialog was accepted.
    QString getNewPassword() const { return m_newPassword; }

public slots:
    void on_lineEdit_oldPassword_textChanged(const QString& text);
    void on_lineEdit_newPassword_textChanged(const QString& text);
    void on_lineEdit_confirmPassword_textChanged(const QString& text);
    void on_lineEdit_oldPassword_inputRejected();
    void on_lineEdit_newPassword_inputRejected();
    void on_lineEdit_confirmPassword_inputRejected();
    void on_cbtn_showPassword_toggled(bool checked);
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();

private:
    void updateOk(const QString& edited);
    void showRulesTip(QLineEdit* edit);

    std::string m_record;
    QString m_newPassword;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QPushButton* m_ok;
};

}  // namespace qarn::app

#endif
