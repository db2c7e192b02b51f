// One page the scanning chain marked as abnormal, and the user's choice to keep or discard it.
#ifndef QARN_APP_SHELL_DIALOG_ABNORMAL_IMAGE_H
#define QARN_APP_SHELL_DIALOG_ABNORMAL_IMAGE_H

#include <QDialog>

#include "qarnbase/types.h"

namespace qarn::app {

inline constexpr LumoUInt kAbnormalImageKeep = 0x4006;
inline constexpr LumoUInt kAbnormalImageDiscard = 0x4007;

class Dialog_AbnormalImage : public QDialog {
    Q_OBJECT
public:
    // The dialog shows a copy of the image; the caller keeps its own.
    Dialog_AbnormalImage(LumoImage image, QWidget* parent = nullptr);

    // kAbnormalImageKeep after "Reserve", else kAbnormalImageDiscard.
    LumoUInt getResult() const { return m_result; }

public slots:
    void on_pushButton_reserve_clicked();
    void on_pushButton_discard_clicked();

private:
    LumoUInt m_result = kAbnormalImageDiscard;
};

}  // namespace qarn::app

#endif
