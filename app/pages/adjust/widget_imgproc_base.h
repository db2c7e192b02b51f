// The three value controls of the colour adjustment dialog: brightness, contrast and gamma, each
// a slider paired with a spin box. Every user change emits exactly one value signal.
#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QSlider;
class QSpinBox;

class Widget_Imgproc_Base : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Imgproc_Base(QWidget* parent = nullptr);

    void setBrightness(int value);
    void setContrast(int value);
    void setGamma(double value);
    void restoreDefault();

signals:
    void brightness_change(int value);
    void contrast_change(int value);
    void gamma_change(double value);

private slots:
    void on_spin_brightness_valueChanged(int value);
    void on_spin_contrast_valueChanged(int value);
    void on_slider_gamma_valueChanged(int value);
    void on_dspin_gamma_valueChanged(double value);

private:
    QSlider* slider_brightness_ = nullptr;
    QSpinBox* spin_brightness_ = nullptr;
    QSlider* slider_contrast_ = nullptr;
    QSpinBox* spin_contrast_ = nullptr;
    QSlider* slider_gamma_ = nullptr;
    QDoubleSpinBox* dspin_gamma_ = nullptr;
};
