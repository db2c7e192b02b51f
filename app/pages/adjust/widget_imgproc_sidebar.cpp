/*
 * Keeps three slider and spin box pairs in step and reports their combined values, together with
 * the panel's own clone of the page, through applyToImage. A change from either side of a pair
 * ends in the spin box's slot, which moves the slider and then calls emitCurrentValues, so the
 * spin boxes are where the values are read from. The clone is replaced by setImage and is never
 * altered here, so every report starts again from the unadjusted page. OK resets the controls
 * silently, while Cancel and Restore defaults let the reset reach the receiver.
 * sideBarAdjustedImage stands apart from the widget and turns one such report into an image.
 */
#include "adjust/widget_imgproc_sidebar.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "QarnScannerQd.h"

namespace {

// Sliders apply once, on release; keyboard and page steps apply at once.
QSlider* makeSlider(QWidget* parent, const char* name, int low, int high, int start, int ticks) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    // The range has to come before the value: within a slider's default range of 0 to 99, gamma's
    // start of 100 would be cut to 99.
    slider->setRange(low, high);
    slider->setValue(start);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setTickInterval(ticks);
    slider->setTracking(false);
    slider->setMinimumWidth(121);
    return slider;
}

// Adding the slider and spin box to the row makes them children of the group, whatever parent they
// were created with. The group belongs to parent and the spacer to the row.
QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title, QWidget* slider,
                     QWidget* spin, int spacer) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* row = new QHBoxLayout(group);
    row->addWidget(slider);
    row->addWidget(spin);
    row->addItem(new QSpacerItem(spacer, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return group;
}

// Puts left and right at opposite ends of an expanding gap; a null widget is left out. The row has
// no parent until the caller passes it to addLayout, which takes ownership.
QHBoxLayout* spacedRow(QWidget* left, QWidget* right = nullptr) {
    auto* row = new QHBoxLayout;
    if (left) row->addWidget(left);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (right) row->addWidget(right);
    return row;
}

}  // namespace

// Works on a clone, so the image passed in stays as it was and can be adjusted again with other
// values.
LumoImage sideBarAdjustedImage(LumoImage image, int brightness, int contrast, double gamma,
                               bool enhanceText) {
    LumoImage clone = nullptr;
    if (!image || LumoBase_CloneImage(image, 0, 0, &clone) != LUMO_OK) return nullptr;
    // The host shows what the clone holds whatever the operations answer.
    LumoImgProc_ImageAdjustColors(clone, clone, brightness, contrast, float(gamma));
    // Runs after the colour step, so brightness, contrast and gamma influence which pixels end up
    // black or white. Both steps take the clone as source and as target.
    if (enhanceText) LumoImgProc_ImageBinarization(clone, clone, 4, 120, 51, 41);
    return clone;
}

Widget_Imgproc_SideBar::Widget_Imgproc_SideBar(QWidget* parent) : QWidget(parent) {
    setObjectName("Widget_Imgproc_SideBar");
    resize(255, 422);
    setWindowTitle(tr("Form"));
    auto* layout = new QVBoxLayout(this);

    slider_brightness_ = makeSlider(this, "slider_brightness", -255, 255, 0, 32);
    slider_brightness_->setMaximumSize(121, 27);
    spin_brightness_ = new QSpinBox(this);
    spin_brightness_->setObjectName("spin_brightness");
    // Same limits as the slider. A spin box's default range starts at 0 and would cut off the
    // negative half.
    spin_brightness_->setRange(-255, 255);
    spin_brightness_->setMinimumWidth(50);
    layout->addWidget(makeGroup(this, "gbox_brightness", tr("Brightness"), slider_brightness_,
                                spin_brightness_, 10));

    slider_contrast_ = makeSlider(this, "slider_contrast", -127, 127, 0, 16);
    spin_contrast_ = new QSpinBox(this);
    spin_contrast_->setObjectName("spin_contrast");
    spin_contrast_->setRange(-127, 127);
    spin_contrast_->setMinimumWidth(51);
    layout->addWidget(
        makeGroup(this, "gbox_contrast", tr("Contrast"), slider_contrast_, spin_contrast_, 9));

    slider_gamma_ = makeSlider(this, "slider_gamma", 1, 500, 100, 25);
    dspin_gamma_ = new QDoubleSpinBox(this);
    dspin_gamma_->setObjectName("dspin_gamma");
    // The slider counts in hundredths, 1 to 500 for 0.01 to 5.00. Two decimals and a step of 0.01
    // make one spin box step equal one slider step; the two ranges must be changed together.
    dspin_gamma_->setDecimals(2);
    dspin_gamma_->setRange(0.01, 5.0);
    dspin_gamma_->setSingleStep(0.01);
    dspin_gamma_->setValue(1.0);
    dspin_gamma_->setMinimumWidth(51);
    layout->addWidget(
        makeGroup(this, "gbox_gamma", tr("Gamma correction"), slider_gamma_, dspin_gamma_, 9));

    checkBox_enhanceText_ = new QCheckBox(tr("Enhance Text"), this);
    checkBox_enhanceText_->setObjectName("checkBox_enhanceText");
    layout->addLayout(spacedRow(checkBox_enhanceText_));
    pbtn_restoreDefault_ = new QPushButton(tr("Restore defaults"), this);
    pbtn_restoreDefault_->setObjectName("pbtn_restoreDefault");
    layout->addLayout(spacedRow(pbtn_restoreDefault_));
    pbtn_ok_ = new QPushButton(tr("Ok"), this);
    pbtn_ok_->setObjectName("pbtn_ok");
    pbtn_cancel_ = new QPushButton(tr("Cancel"), this);
    pbtn_cancel_->setObjectName("pbtn_cancel");
    // The gap comes first and Cancel is appended behind OK, so both buttons sit at the right edge
    // in that order.
    auto* buttons = spacedRow(nullptr, pbtn_ok_);
    buttons->addWidget(pbtn_cancel_);
    layout->addLayout(buttons);

    // OK stays disabled until the host calls setPanelEnabled(true).
    pbtn_ok_->setEnabled(false);
    // The connections are made after the starting values are set, so building the panel emits no
    // applyToImage. Brightness and contrast share one scale between slider and spin box and can be
    // linked directly; gamma needs a slot that converts.
    connect(slider_brightness_, &QSlider::valueChanged, spin_brightness_, &QSpinBox::setValue);
    connect(slider_contrast_, &QSlider::valueChanged, spin_contrast_, &QSpinBox::setValue);
    using S = Widget_Imgproc_SideBar;
    connect(spin_brightness_, qOverload<int>(&QSpinBox::valueChanged), this,
            &S::on_spin_brightness_valueChanged);
    connect(spin_contrast_, qOverload<int>(&QSpinBox::valueChanged), this,
            &S::on_spin_contrast_valueChanged);
    connect(dspin_gamma_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &S::on_dspin_gamma_valueChanged);
    connect(slider_gamma_, &QSlider::valueChanged, this, &S::on_slider_gamma_valueChanged);
    connect(pbtn_restoreDefault_, &QPushButton::clicked, this, &S::on_pbtn_restoreDefault_clicked);
    connect(pbtn_ok_, &QPushButton::clicked, this, &S::on_pbtn_ok_clicked);
    connect(pbtn_cancel_, &QPushButton::clicked, this, &S::on_pbtn_cancel_clicked);
    connect(checkBox_enhanceText_, &QCheckBox::toggled, this, &S::on_checkBox_enhanceText_toggled);
}

// The panel owns its clone. A pointer received through applyToImage or image() is invalid from
// here on.
Widget_Imgproc_SideBar::~Widget_Imgproc_SideBar() {
    if (image_) LumoBase_DestroyImage(image_);
}

void Widget_Imgproc_SideBar::setImage(LumoImage image) {
    // Given its own copy, the code below would destroy the image before cloning it. Null while the
    // panel holds none also returns here, without touching the controls.
    if (image == image_) return;  // never the panel's own copy
    if (image_) LumoBase_DestroyImage(image_);
    image_ = nullptr;
    // After a failed clone the panel holds null, so the destructor has nothing to destroy. The
    // controls are reset all the same.
    if (image && LumoBase_CloneImage(image, 0, 0, &image_) != LUMO_OK) image_ = nullptr;
    // Comes last so that the signals sent by the reset carry the new copy and not the destroyed
    // one. Controls already at their defaults send nothing.
    resetControls();
}

void Widget_Imgproc_SideBar::setPanelEnabled(bool enabled) { pbtn_ok_->setEnabled(enabled); }

void Widget_Imgproc_SideBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    painter.setPen(QColor("gray"));
    // An outline drawn with a one pixel pen covers one pixel more than the given width and height,
    // so without the -1 the right and bottom edges would fall outside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

// Sends the full set of values whichever control changed, because the receiver starts from the
// unadjusted copy. The image is null when setImage was given null or its clone failed.
void Widget_Imgproc_SideBar::emitCurrentValues() {
    if (!applying_) return;
    emit applyToImage(image_, spin_brightness_->value(), spin_contrast_->value(),
                      dspin_gamma_->value(), checkBox_enhanceText_->isChecked());
}

// Each control that really changes sends its own signal while applying_ is true. From brightness
// 20 and gamma 1.5 the receiver first gets 0 with 1.5, then 0 with 1.0; contrast, already 0, adds
// none.
void Widget_Imgproc_SideBar::resetControls() {
    spin_brightness_->setValue(0);
    spin_contrast_->setValue(0);
    dspin_gamma_->setValue(1.0);
    checkBox_enhanceText_->setChecked(false);
}

// Typing 40 moves the slider to 40, which sets the spin box to the 40 it already holds and so
// raises no second change: one signal goes out. Releasing the slider at 40 arrives here through
// the spin box, finds the slider in place and also sends one.
void Widget_Imgproc_SideBar::on_spin_brightness_valueChanged(int value) {
    slider_brightness_->setValue(value);
    emitCurrentValues();
}

void Widget_Imgproc_SideBar::on_spin_contrast_valueChanged(int value) {
    slider_contrast_->setValue(value);
    emitCurrentValues();
}

void Widget_Imgproc_SideBar::on_dspin_gamma_valueChanged(double value) {
    // The slider's own change handler sees the same value and does not set the spin box again.
    slider_gamma_->setValue(qRound(value * 100));
    emitCurrentValues();
}

// With gamma at 1.00, a slider move to 150 compares 100 with 150 and sets 1.50, whose slot then
// applies it. Typing 1.50 moves the slider to 150 as well, but here 150 equals 150 and nothing
// more happens.
void Widget_Imgproc_SideBar::on_slider_gamma_valueChanged(int value) {
    // Setting the spin box rewrites its text even to the same value, which would cut off a
    // value being typed: only a real slider move sets it (and that change applies).
    if (qRound(dspin_gamma_->value() * 100) != value) dspin_gamma_->setValue(value / 100.0);
}

void Widget_Imgproc_SideBar::on_pbtn_restoreDefault_clicked() { resetControls(); }

void Widget_Imgproc_SideBar::on_pbtn_ok_clicked() {
    // Muting the signals keeps the adjusted view from being set back to the defaults before the
    // host hears finish(true). applying_ must be true again afterwards, or later changes would not
    // be reported.
    applying_ = false;
    resetControls();
    applying_ = true;
    emit finish(true);
}

void Widget_Imgproc_SideBar::on_pbtn_cancel_clicked() {
    // Signals stay on here, so the receiver is taken back to the default values before
    // finish(false) arrives.
    resetControls();
    emit finish(false);
}

void Widget_Imgproc_SideBar::on_checkBox_enhanceText_toggled(bool) { emitCurrentValues(); }
