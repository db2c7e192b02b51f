// The feedback form: a comment and a contact address, both required. It neither stores nor
// sends what was typed.
#ifndef QARN_APP_SHELL_DIALOG_FEEDBACK_H
#define QARN_APP_SHELL_DIALOG_FEEDBACK_H

#include <QDialog>

class QLineEdit;
class QTextEdit;

namespace qarn::app {

class Dialog_Feedback : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_Feedback(QWidget* parent = nullptr);

public slots:
    void on_pbtn_submit_clicked();
    void on_pbtn_cancel_clicked();

private:
    QTextEdit* m_comment;
    QLineEdit* m_contact;
};

}  // namespace qarn::app

#endif
