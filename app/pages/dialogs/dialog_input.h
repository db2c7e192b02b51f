// Asks for one line of text: a name of at most 20 characters without white space.
#ifndef QARN_PAGES_DIALOG_INPUT_H
#define QARN_PAGES_DIALOG_INPUT_H

#include <QDialog>

class QLineEdit;

class Dialog_Input : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_Input(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString getText() const;
    QLineEdit* lineEdit() const { return edit_; }

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

protected:
    // The note for an empty name; a test replaces it.
    virtual void showEmptyNote();

private:
    QLineEdit* edit_ = nullptr;
};

#endif
