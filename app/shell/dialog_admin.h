// The administrator's sign-in: one password field checked against the stored record.
#ifndef QARN_APP_SHELL_DIALOG_ADMIN_H
#define QARN_APP_SHELL_DIALOG_ADMIN_H

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qarn::app {

class Dialog_Admin : public QDialog {
    Q_OBJECT
public:
    // passwordRecord: the stored administrator password record (admin_password.h).
    Dialog_Admin(const std::string& passwordRecord, QWidget* parent = nullptr);

public slots:
    void on_lineEdit_textChanged(const QString& text);
    void on_cbtn_showPassword_toggled(bool checked);
    void on_btn_signIn_clicked();
    void on_btn_cancel_clicked();

private:
    std::string m_record;
    QLineEdit* m_lineEdit;
    QCheckBox* m_showPassword;
    QPushButton* m_signIn;
};

}  // namespace qarn::app

#endif
