// Asks for the page number to go to.
#ifndef QARN_PAGES_DIALOG_OPEN_IMAGE_INDEX_H
#define QARN_PAGES_DIALOG_OPEN_IMAGE_INDEX_H

#include <QDialog>

class QSpinBox;

class Dialog_OpenImageIndex : public QDialog {
    Q_OBJECT
public:
    // count is the number of pages; current is a position from 0, preselected as current + 1.
    Dialog_OpenImageIndex(int count, int current, QWidget* parent = nullptr);
    // The chosen position from 0, or -1 when count was 0.
    int getIndex() const;
    QSpinBox* spinBox() const { return spin_; }

public slots:
    void on_spinBox_valueChanged(int value);

private:
    QSpinBox* spin_ = nullptr;
};

#endif
