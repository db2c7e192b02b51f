// Asks for the rows and columns of the page grid, each 1 to 6. The caller applies and stores
// them after OK; the dialog reads and writes no setting.
#ifndef QARN_PAGES_DIALOG_FRAGMENT_LAYOUT_H
#define QARN_PAGES_DIALOG_FRAGMENT_LAYOUT_H

#include <QDialog>

class QSpinBox;

class Dialog_FragmentLayout : public QDialog {
    Q_OBJECT
public:
    Dialog_FragmentLayout(int rows, int cols, QWidget* parent = nullptr);

    int getRows() const;
    int getCols() const;
    QSpinBox* rowBox() const { return rows_; }
    QSpinBox* colBox() const { return cols_; }

public slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    QSpinBox* rows_ = nullptr;
    QSpinBox* cols_ = nullptr;
};

#endif
