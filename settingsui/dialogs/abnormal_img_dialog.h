// Dialog_abnormal_img_select: asks whether an image the driver flagged as abnormal stays in the
// scan, showing the image. "Reserve" answers 1; "Discard", Escape and the close button 0.
#pragma once

#include <QDialog>

#include "QarnBase.h"

namespace qarn::twainui {

class LumoImgView;

class Dialog_abnormal_img_select : public QDialog {
    Q_OBJECT
public:
    // A null image leaves the view empty.
    Dialog_abnormal_img_select(LumoImage image, QWidget* parent);
    int result_value() const { return result_; }
    LumoImgView* view() const { return view_; }

private slots:
    void on_pushButton_reserve_clicked();
    void on_pushButton_discard_clicked();

private:
    int result_ = 0;
    LumoImgView* view_ = nullptr;
};

}  // namespace qarn::twainui
