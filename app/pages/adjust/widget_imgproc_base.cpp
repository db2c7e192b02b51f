/*
 * Offers a slider and a spin box for brightness, contrast and gamma and keeps the two in step. The
 * spin box leads: slider moves and the public setters go through it, and its change slot moves the
 * slider and emits the signal. The circle ends because Qt's setValue() emits nothing when the
 * value is unchanged, so one change gives one signal.
 */
#include "adjust/widget_imgproc_base.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSlider* makeSlider(QWidget* parent, const char* name, int low, int high, int start, int ticks) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    // The range comes before the value because setValue() clamps: a new slider runs from 0 to 99,
    // so the gamma start of 100 would end up as 99.
    slider->setRange(low, high);
    slider->setValue(start);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setTickInterval(ticks);
    return slider;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title, QWidget* slider,
                     QWidget* spin) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* row = new QHBoxLayout(group);
    row->addWidget(slider);
    spin->setMinimumWidth(150);
    row->addWidget(spin);
    return group;
}

}  // namespace

Widget_Imgproc_Base::Widget_Imgproc_Base(QWidget* parent) : QWidget(parent) {
    setObjectName("Widget_Imgproc_Base");
    resize(489, 284);
    setWindowTitle(tr("Form"));
    auto* layout = new QVBoxLayout(this);

    slider_brightness_ = makeSlider(this, "slider_brightness", -255, 255, 0, 32);
    spin_brightness_ = new QSpinBox(this);
    spin_brightness_->setObjectName("spin_brightness");
    spin_brightness_->setRange(-255, 255);
    layout->addWidget(
        makeGroup(this, "gbox_brightness", tr("Brightness"), slider_brightness_, spin_brightness_));

    slider_contrast_ = makeSlider(this, "slider_contrast", -127, 127, 0, 16);
    spin_contrast_ = new QSpinBox(this);
    spin_contrast_->setObjectName("spin_contrast");
    spin_contrast_->setRange(-127, 127);
    layout->addWidget(
        makeGroup(this, "gbox_contrast", tr("Contrast"), slider_contrast_, spin_contrast_));

    // Sliders hold whole numbers, so gamma is kept in hundredths: 1 to 500 stands for 0.01 to
    // 5.00, and 100 for 1.0.
    slider_gamma_ = makeSlider(this, "slider_gamma", 1, 500, 100, 25);
    dspin_gamma_ = new QDoubleSpinBox(this);
    dspin_gamma_->setObjectName("dspin_gamma");
    dspin_gamma_->setDecimals(2);
    dspin_gamma_->setRange(0.01, 5.0);
    dspin_gamma_->setSingleStep(0.01);
    dspin_gamma_->setValue(1.0);
    layout->addWidget(
        makeGroup(this, "gbox_gamma", tr("Gamma correction"), slider_gamma_, dspin_gamma_));

    // A slider move to 40 sets the spin box to 40; its slot sets the slider to 40 again, which
    // changes nothing, and brightness_change(40) goes out once.
    connect(slider_brightness_, &QSlider::valueChanged, spin_brightness_, &QSpinBox::setValue);
    connect(slider_contrast_, &QSlider::valueChanged, spin_contrast_, &QSpinBox::setValue);
    connect(spin_brightness_, qOverload<int>(&QSpinBox::valueChanged), this,
            &Widget_Imgproc_Base::on_spin_brightness_valueChanged);
    connect(spin_contrast_, qOverload<int>(&QSpinBox::valueChanged), this,
            &Widget_Imgproc_Base::on_spin_contrast_valueChanged);
    connect(slider_gamma_, &QSlider::valueChanged, this,
            &Widget_Imgproc_Base::on_slider_gamma_valueChanged);
    connect(dspin_gamma_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Widget_Imgproc_Base::on_dspin_gamma_valueChanged);
}

// Clamped by the spin box, so 300 becomes 255 and the signal carries 255; setting the present
// value gives no signal.
void Widget_Imgproc_Base::setBrightness(int value) { spin_brightness_->setValue(value); }

void Widget_Imgproc_Base::setContrast(int value) { spin_contrast_->setValue(value); }

void Widget_Imgproc_Base::setGamma(double value) { dspin_gamma_->setValue(value); }

void Widget_Imgproc_Base::restoreDefault() {
    setBrightness(0);
    setContrast(0);
    setGamma(1.0);
}

void Widget_Imgproc_Base::on_spin_brightness_valueChanged(int value) {
    slider_brightness_->setValue(value);
    emit brightness_change(value);
}

void Widget_Imgproc_Base::on_spin_contrast_valueChanged(int value) {
    slider_contrast_->setValue(value);
    emit contrast_change(value);
}

// Moving the slider to 150 from gamma 1.00 compares 100 with 150 and sets 1.5, and the spin box
// slot then emits it.
void Widget_Imgproc_Base::on_slider_gamma_valueChanged(int value) {
    // Setting the spin box rewrites its text even to the same value, which would cut off a
    // value being typed ("0.2" on the way to "0.29"): only a real slider move sets it.
    if (qRound(dspin_gamma_->value() * 100) != value) dspin_gamma_->setValue(value / 100.0);
}

void Widget_Imgproc_Base::on_dspin_gamma_valueChanged(double value) {
    // Rounding matters: 0.29 * 100 is slightly below 29 in binary, and truncation would put the
    // slider at 28, which would then set the spin box back to 0.28.
    slider_gamma_->setValue(qRound(value * 100));
    emit gamma_change(value);
}
