// The colour adjustment dialog: brightness, contrast and gamma of the viewed page, with the page
// before and after side by side and an optional live application to the main viewer. The
// images belong to the dialog's two views; the one given to the constructor stays the caller's.
#pragma once

#include <QDialog>

#include "QarnBase.h"
#include "adjust/lumo_image_metatype.h"

class LumoViewer;
class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class Widget_Imgproc_Base;

class Dialog_ImgProc_Adjust : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_ImgProc_Adjust(LumoImage image, QWidget* parent = nullptr);

    // Owned by the dialog's views, valid while the dialog lives.
    LumoImage getAdjustedImage() const;
    LumoImage getOriginalImage() const;

    Widget_Imgproc_Base* panel() const { return panel_; }
    int brightness() const { return brightness_; }
    int contrast() const { return contrast_; }
    double gamma() const { return gamma_; }

signals:
    // The image stays the dialog's: the receiver copies it before returning.
    void applyToImage(LumoImage image);

private slots:
    void on_brightness_change(int value);
    void on_contrast_change(int value);
    void on_gamma_change(double value);
    void on_cbtn_preview_toggled(bool checked);
    void on_cbtn_applyImg_toggled(bool checked);
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_buttonBox_accepted();

private:
    void updatePreview();

    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* previewRow_ = nullptr;
    QCheckBox* cbtn_preview_ = nullptr;
    QCheckBox* cbtn_applyImg_ = nullptr;
    QGroupBox* gbox_before_ = nullptr;
    QGroupBox* gbox_after_ = nullptr;
    LumoViewer* view_before_ = nullptr;
    LumoViewer* view_after_ = nullptr;
    QDialogButtonBox* buttonBox_ = nullptr;
    Widget_Imgproc_Base* panel_ = nullptr;
    int brightness_ = 0;
    int contrast_ = 0;
    double gamma_ = 1.0;
};
