// The adjustment panel at the main window's right edge: brightness, contrast, gamma and text
// enhancement applied at once to the viewed page. The panel never changes an image: it keeps a
// copy of the page and asks its host to show that copy with the current values.
#pragma once

#include <QWidget>

#include "QarnBase.h"
#include "adjust/lumo_image_metatype.h"

// What the host shows for the panel's values: a clone of the image, colour-adjusted and, with
// enhanceText, binarised for text (local threshold 120, block 51, constant 41). Null for a null
// image or a failed clone; the caller destroys the result.
LumoImage sideBarAdjustedImage(LumoImage image, int brightness, int contrast, double gamma,
                               bool enhanceText);

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QSpinBox;

class Widget_Imgproc_SideBar : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Imgproc_SideBar(QWidget* parent = nullptr);
    ~Widget_Imgproc_SideBar() override;

    // Keeps a copy of the image (never the panel's own) and resets the controls, each change
    // applying as a user change does.
    void setImage(LumoImage image);
    // The OK button only; values, Restore defaults and Cancel stay usable.
    void setPanelEnabled(bool enabled);
    LumoImage image() const { return image_; }

signals:
    // The image is the panel's copy: the receiver copies it and neither keeps nor destroys it.
    void applyToImage(LumoImage img, int brightness, int contrast, double gamma, bool enhanceText);
    void finish(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_spin_brightness_valueChanged(int value);
    void on_spin_contrast_valueChanged(int value);
    void on_dspin_gamma_valueChanged(double value);
    void on_slider_gamma_valueChanged(int value);
    void on_pbtn_restoreDefault_clicked();
    void on_pbtn_ok_clicked();
    void on_pbtn_cancel_clicked();
    void on_checkBox_enhanceText_toggled(bool checked);

private:
    void emitCurrentValues();
    void resetControls();

    bool applying_ = true;
    LumoImage image_ = nullptr;
    QSlider* slider_brightness_ = nullptr;
    QSpinBox* spin_brightness_ = nullptr;
    QSlider* slider_contrast_ = nullptr;
    QSpinBox* spin_contrast_ = nullptr;
    QSlider* slider_gamma_ = nullptr;
    QDoubleSpinBox* dspin_gamma_ = nullptr;
    QCheckBox* checkBox_enhanceText_ = nullptr;
    QPushButton* pbtn_restoreDefault_ = nullptr;
    QPushButton* pbtn_ok_ = nullptr;
    QPushButton* pbtn_cancel_ = nullptr;
};
