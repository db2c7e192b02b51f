// The three-button question shown when the viewed page was edited and the user moves on:
// save, save and switch automatic saving on, or do not save.
#ifndef QARN_APP_PAGES_DIALOG_SAVE_MESSAGE_BOX_H
#define QARN_APP_PAGES_DIALOG_SAVE_MESSAGE_BOX_H

#include <QDialog>

class Dialog_SaveMessageBox : public QDialog {
    Q_OBJECT
public:
    enum Choice { Yes = 0, YesToAll = 1, No = 2 };

    explicit Dialog_SaveMessageBox(QWidget* parent = nullptr);
    // 0 yes, 1 yes to all, 2 no; read after an accepted run.
    int getChoice() const { return choice_; }

public slots:
    void on_pbtn_yes_clicked();
    void on_pbtn_yesToAll_clicked();
    void on_pbtn_No_clicked();

private:
    int choice_ = Yes;
};

#endif
