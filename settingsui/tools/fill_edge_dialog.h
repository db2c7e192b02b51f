// Dialog_fillEdge: the background fill colour (red, green, blue spin boxes 0..255 with a
// preview), a button to the platform's colour picker and one that restores white. The settings
// dialog gives the colour with setColor and reads it after OK with getColor.
#pragma once

#include <QDialog>
#include <QList>

class QSpinBox;
class QTextBrowser;

namespace qarn::twainui {

class Dialog_fillEdge : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_fillEdge(QWidget* parent = nullptr);

    void setColor(int red, int green, int blue);
    // Red, green, blue as the spin boxes hold them.
    QList<int> getColor();

public slots:
    void on_pushButton_editColor_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_restore_clicked();
    void on_spinBox_red_valueChanged(int value);
    void on_spinBox_green_valueChanged(int value);
    void on_spinBox_blue_valueChanged(int value);

private:
    void showSpinColour();

    QSpinBox* red_ = nullptr;
    QSpinBox* green_ = nullptr;
    QSpinBox* blue_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    QList<int> colour_;
};

}  // namespace qarn::twainui
