// The options of the crop, deskew and black-frame removal command: which corrections run, how
// the area outside the page outline is filled, and the detection parameters. The choice is kept
// in [autoCrop] and in the public result record, which only an accept fills. Hovering an option
// shows a small before/after example of it.
#pragma once

#include <QDialog>

#include "QarnScannerQd.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class Dialog_ImgProc_AutoCrop : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_ImgProc_AutoCrop(QWidget* parent = nullptr);
    ~Dialog_ImgProc_AutoCrop() override;

    // The result record, named after the keys of [autoCrop].
    bool crop = false;
    bool deskew = false;
    bool fillBlank = false;
    bool convex = true;
    bool autoColor = true;
    bool useAdvancedParam = false;
    int threshold = 40;
    int noise = 8;
    int indent = 5;

    // The automatic crop operation's parameter record for the result: the fill choices only
    // with filling on, the advanced values only when they are used, the operation's defaults
    // otherwise.
    LumoImgAutoCropParam operationParam() const;

    int currentExample() const { return example_; }
    void showExample(int example);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_buttonBox_accepted();

private:
    void buildForm();
    QRect rectOf(const QWidget* widget) const;

    QButtonGroup* shapeGroup_ = nullptr;
    QButtonGroup* colourGroup_ = nullptr;
    int example_ = -1;
    QCheckBox* cbtn_crop_ = nullptr;
    QCheckBox* cbtn_corrSkew_ = nullptr;
    QGroupBox* gbox_fillBlank_ = nullptr;
    QRadioButton* rbtn_convex_ = nullptr;
    QRadioButton* rbtn_concave_ = nullptr;
    QRadioButton* rbtn_autoColor_ = nullptr;
    QRadioButton* rbtn_defaultColor_ = nullptr;
    QGroupBox* gbox_param_ = nullptr;
    QSpinBox* spin_threshold_ = nullptr;
    QSpinBox* spin_noise_ = nullptr;
    QSpinBox* spin_indent_ = nullptr;
    QLabel* lab_imgBefore_ = nullptr;
    QLabel* lab_arrow_ = nullptr;
    QLabel* lab_imgAfter_ = nullptr;
    QDialogButtonBox* buttonBox_ = nullptr;
};
