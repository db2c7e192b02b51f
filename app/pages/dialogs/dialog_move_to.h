// Asks for the page number the current page moves to.
#ifndef QARN_PAGES_DIALOG_MOVE_TO_H
#define QARN_PAGES_DIALOG_MOVE_TO_H

#include <QDialog>

class QSpinBox;

class Dialog_MoveTo : public QDialog {
    Q_OBJECT
public:
    // count pages; current is the current page's position (0 when none).
    Dialog_MoveTo(int count, int current, QWidget* parent = nullptr);
    // The chosen position, from 0.
    int getIndex() const;
    QSpinBox* spinBox() const { return spin_; }

private:
    QSpinBox* spin_ = nullptr;
};

#endif
