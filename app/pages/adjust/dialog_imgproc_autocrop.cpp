/*
 * Collects the choices for cropping, deskewing and filling black frames, and turns them into the
 * parameter record of the crop operation. The constructor builds the form, groups the radio
 * buttons and loads the stored choices into the widgets; the public fields keep their defaults
 * until OK copies the widgets into them and saves them. operationParam() reads those fields, not
 * the widgets, so it reflects the user's choice only after an accept. Separately, mouse moves over
 * the options pick a row of kExamples, and example_ remembers the one on show.
 */
#include "adjust/dialog_imgproc_autocrop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "settings/page_config.h"

using qarn::pages::pageConfig;

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays above the unnamed one.
// It registers the compiled-in pictures that examplePicture() loads.
static void initExamplePictures() { Q_INIT_RESOURCE(pages_examples); }

namespace {

constexpr const char* kSection = "autoCrop";
// These three defaults repeat the initial values of threshold, noise and indent in the header;
// change both together.
constexpr int kDefaultThreshold = 40;
constexpr int kDefaultNoise = 8;
constexpr int kDefaultIndent = 5;

// Before and after pictures by example number.
const char* const kExamples[7][2] = {
    {"example_black_before", "example_crop_after"},
    {"example_deskew_before", "example_deskew_after"},
    {"example_black_before", "example_black_after"},
    {"example_fillblack_before", "example_fillblack_convex"},
    {"example_fillblack_before", "example_fillblack_concave"},
    {"example_fillcolor_before", "example_fillcolor_auto"},
    {"example_fillcolor_before", "example_fillcolor_default"},
};

QPixmap examplePicture(const char* name) {
    return QPixmap(QString(":images/image_rsc/example/%1.png").arg(QLatin1String(name)));
}

QSpinBox* makeSpin(QWidget* parent, const char* name, int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    return spin;
}

QLabel* pictureLabel(QWidget* parent, const char* name, QSize least, QSize most) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumSize(least);
    label->setMaximumSize(most);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

Dialog_ImgProc_AutoCrop::Dialog_ImgProc_AutoCrop(QWidget* parent) : QDialog(parent) {
    initExamplePictures();
    example_ = -1;
    shapeGroup_ = new QButtonGroup;
    colourGroup_ = new QButtonGroup;
    buildForm();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Image crop"));
    spin_noise_->setMinimum(2);
    // The four radio buttons share one parent, and Qt would by default let only one of them be
    // checked. Two groups split them into independent pairs, and this must happen before the
    // stored states are set, or checking a colour would clear the shape.
    shapeGroup_->addButton(rbtn_convex_);
    shapeGroup_->addButton(rbtn_concave_);
    colourGroup_->addButton(rbtn_autoColor_);
    colourGroup_->addButton(rbtn_defaultColor_);

    qarn::pages::PageConfig& config = pageConfig();
    cbtn_crop_->setChecked(config.getBool(kSection, "crop", false));
    cbtn_corrSkew_->setChecked(config.getBool(kSection, "deskew", false));
    gbox_fillBlank_->setChecked(config.getBool(kSection, "fillBlank", false));
    (config.getBool(kSection, "convex", true) ? rbtn_convex_ : rbtn_concave_)->setChecked(true);
    (config.getBool(kSection, "autoColor", true) ? rbtn_autoColor_ : rbtn_defaultColor_)
        ->setChecked(true);
    gbox_param_->setChecked(config.getBool(kSection, "useAdvancedParam", false));
    // setValue() clamps to the spin box range, so a stored threshold of 300 appears as 255 and a
    // stored noise of 1 as 2.
    spin_threshold_->setValue(config.getInt(kSection, "threshold", kDefaultThreshold));
    spin_noise_->setValue(config.getInt(kSection, "noise", kDefaultNoise));
    spin_indent_->setValue(config.getInt(kSection, "indent", kDefaultIndent));

    lab_imgBefore_->setPixmap(QPixmap());
    lab_arrow_->setPixmap(QPixmap());
    lab_imgAfter_->setPixmap(QPixmap());
    buttonBox_->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    buttonBox_->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
    buttonBox_->button(QDialogButtonBox::RestoreDefaults)->setText(tr("restore default"));
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // show no example.
    setMouseTracking(true);
}

// The groups were created without a parent, so they are deleted here. They do not own their
// buttons, which still exist at this point because the base class deletes the child widgets after
// this body.
Dialog_ImgProc_AutoCrop::~Dialog_ImgProc_AutoCrop() {
    delete shapeGroup_;
    delete colourGroup_;
}

void Dialog_ImgProc_AutoCrop::buildForm() {
    setObjectName("Dialog_ImgProc_AutoCrop");
    resize(600, 408);
    setMinimumSize(0, 0);
    setMaximumSize(600, 420);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);

    auto* left = new QVBoxLayout;
    cbtn_crop_ = new QCheckBox(tr("Auto crop"), this);
    cbtn_crop_->setObjectName("cbtn_crop");
    cbtn_corrSkew_ = new QCheckBox(tr("Auto correct skew"), this);
    cbtn_corrSkew_->setObjectName("cbtn_corrSkew");
    left->addWidget(cbtn_crop_);
    left->addWidget(cbtn_corrSkew_);

    gbox_fillBlank_ = new QGroupBox(tr("Fill black frame type"), this);
    gbox_fillBlank_->setObjectName("gbox_fillBlank");
    // Unticking a checkable group box disables the widgets in it, so the fill choices can be
    // changed only with filling on.
    gbox_fillBlank_->setCheckable(true);
    gbox_fillBlank_->setChecked(false);
    gbox_fillBlank_->setMouseTracking(true);
    auto* fill = new QGridLayout(gbox_fillBlank_);
    auto radio = [&](const char* name, const QString& text, int r, int c) {
        auto* button = new QRadioButton(text, gbox_fillBlank_);
        button->setObjectName(name);
        button->setMouseTracking(true);
        fill->addWidget(button, r, c);
        return button;
    };
    rbtn_convex_ = radio("rbtn_convex", tr("Convex polygon"), 0, 0);
    rbtn_concave_ = radio("rbtn_concave", tr("Concave polygon"), 0, 1);
    rbtn_autoColor_ = radio("rbtn_autoColor", tr("Auto Color"), 1, 0);
    rbtn_defaultColor_ = radio("rbtn_defaultColor", tr("Default Color"), 1, 1);
    rbtn_convex_->setChecked(true);
    left->addWidget(gbox_fillBlank_);

    gbox_param_ = new QGroupBox(tr("Advanced parameters"), this);
    gbox_param_->setObjectName("gbox_param");
    gbox_param_->setCheckable(true);
    gbox_param_->setChecked(false);
    auto* params = new QGridLayout(gbox_param_);
    spin_threshold_ = makeSpin(gbox_param_, "spin_threshold", 0, 255);
    spin_noise_ = makeSpin(gbox_param_, "spin_noise", 2, 80);
    spin_indent_ = makeSpin(gbox_param_, "spin_indent", 0, 20);
    const struct {
        const char* name;
        QString text;
        QSpinBox* spin;
    } rows[] = {{"lab_threshold", tr("Threshold"), spin_threshold_},
                {"lab_noise", tr("Anti background noise"), spin_noise_},
                {"lab_indent", tr("Edge indent"), spin_indent_}};
    int r = 0;
    for (const auto& entry : rows) {
        auto* label = new QLabel(entry.text, gbox_param_);
        label->setObjectName(entry.name);
        params->addWidget(label, r, 0);
        params->addWidget(entry.spin, r++, 1);
    }
    left->addWidget(gbox_param_);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(left);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line);

    auto* right = new QVBoxLayout;
    right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* pictures = new QHBoxLayout;
    lab_imgBefore_ = pictureLabel(this, "lab_imgBefore", {100, 100}, {100, 100});
    lab_arrow_ = pictureLabel(this, "lab_arrow", {30, 30}, {36, 36});
    lab_imgAfter_ = pictureLabel(this, "lab_imgAfter", {100, 100}, {100, 100});
    pictures->addWidget(lab_imgBefore_);
    pictures->addWidget(lab_arrow_);
    pictures->addWidget(lab_imgAfter_);
    right->addLayout(pictures);
    right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(right);

    buttonBox_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults,
        Qt::Horizontal, this);
    buttonBox_->setObjectName("buttonBox");
    outer->addWidget(buttonBox_);
    connect(buttonBox_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox_, &QDialogButtonBox::clicked, this,
            &Dialog_ImgProc_AutoCrop::on_buttonBox_clicked);
    // accept() is connected first and so runs before the slot that fills the public fields. exec()
    // returns only after both, so its caller sees the new values.
    connect(buttonBox_, &QDialogButtonBox::accepted, this,
            &Dialog_ImgProc_AutoCrop::on_buttonBox_accepted);
}

// With filling on, concave shape and automatic colour give convex 0 and colour_flag 1; with
// filling off the same choices give 1 and 0. A threshold of 200 is passed on only while
// useAdvancedParam is set, otherwise 40.0 is. crop, deskew and fillBlank are not written to the
// record, so a caller has to read them itself.
LumoImgAutoCropParam Dialog_ImgProc_AutoCrop::operationParam() const {
    LumoImgAutoCropParam param{};
    param.convex = fillBlank ? int(convex) : 1;
    param.colour_flag = fillBlank ? int(autoColor) : 0;
    param.threshold = useAdvancedParam ? double(threshold) : double(kDefaultThreshold);
    param.noise = useAdvancedParam ? noise : kDefaultNoise;
    param.indent = useAdvancedParam ? indent : kDefaultIndent;
    param.fixed_area = 0;
    param.scale_flag = 1;
    return param;
}

// Radio buttons lie inside a group box, so their own position is relative to that box. mapTo()
// adds the offsets: a button at (10, 25) in a box at (9, 60) starts at (19, 85) in the dialog, the
// coordinates the mouse event uses.
QRect Dialog_ImgProc_AutoCrop::rectOf(const QWidget* widget) const {
    return QRect(widget->mapTo(this, QPoint(0, 0)), widget->size());
}

// Comparing with the current example keeps the pictures from being loaded again on each small
// move. Outside the options the last example stays on show.
void Dialog_ImgProc_AutoCrop::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->pos();
    const int c = example_;
    if (rectOf(cbtn_crop_).contains(p)) {
        if (c != 0) showExample(0);
    } else if (rectOf(cbtn_corrSkew_).contains(p)) {
        if (c != 1) showExample(1);
    } else if (rectOf(gbox_fillBlank_).contains(p)) {
        // With filling off the whole box stands for example 2, and the single choices are not told
        // apart.
        if (!gbox_fillBlank_->isChecked()) {
            if (c != 2) showExample(2);
        } else if (rectOf(rbtn_convex_).contains(p)) {
            if (c != 3) showExample(3);
        } else if (rectOf(rbtn_concave_).contains(p)) {
            if (c != 4) showExample(4);
        } else if (rectOf(rbtn_autoColor_).contains(p)) {
            if (c != 5) showExample(5);
        } else if (rectOf(rbtn_defaultColor_).contains(p)) {
            if (c != 6) showExample(6);
        } else if (c < 2 || c > 6) {
            // Reached in the gaps between the radio buttons: an example from 2 to 6 stays, so the
            // picture does not flicker, while coming from 0 or 1, or with none shown yet, example
            // 2 appears.
            showExample(2);
        }
    }
    QDialog::mouseMoveEvent(event);
}

void Dialog_ImgProc_AutoCrop::showExample(int example) {
    if (example < 0 || example > 6) return;
    // example_ is -1 only before the first example, so the arrow is loaded once; the test must
    // come before the assignment below.
    if (example_ == -1) lab_arrow_->setPixmap(examplePicture("example_arrow"));
    example_ = example;
    lab_imgBefore_->setPixmap(examplePicture(kExamples[example][0]));
    lab_imgAfter_->setPixmap(examplePicture(kExamples[example][1]));
}

void Dialog_ImgProc_AutoCrop::on_buttonBox_clicked(QAbstractButton* button) {
    if (buttonBox_->standardButton(button) != QDialogButtonBox::RestoreDefaults) return;
    // Only the widgets are reset; the public fields and the stored choices change with OK, so
    // Cancel still drops the reset.
    cbtn_crop_->setChecked(false);
    cbtn_corrSkew_->setChecked(false);
    gbox_fillBlank_->setChecked(false);
    gbox_param_->setChecked(false);
    rbtn_convex_->setChecked(true);
    rbtn_autoColor_->setChecked(true);
    spin_threshold_->setValue(kDefaultThreshold);
    spin_noise_->setValue(kDefaultNoise);
    spin_indent_->setValue(kDefaultIndent);
}

void Dialog_ImgProc_AutoCrop::on_buttonBox_accepted() {
    crop = cbtn_crop_->isChecked();
    deskew = cbtn_corrSkew_->isChecked();
    fillBlank = gbox_fillBlank_->isChecked();
    convex = rbtn_convex_->isChecked();
    autoColor = rbtn_autoColor_->isChecked();
    useAdvancedParam = gbox_param_->isChecked();
    // The numbers are kept even with the advanced box unticked, so they reappear when the dialog
    // is next opened.
    threshold = spin_threshold_->value();
    noise = spin_noise_->value();
    indent = spin_indent_->value();
    qarn::pages::PageConfig& config = pageConfig();
    config.saveBool(kSection, "crop", crop);
    config.saveBool(kSection, "deskew", deskew);
    config.saveBool(kSection, "fillBlank", fillBlank);
    config.saveBool(kSection, "convex", convex);
    config.saveBool(kSection, "autoColor", autoColor);
    config.saveBool(kSection, "useAdvancedParam", useAdvancedParam);
    config.saveInt(kSection, "threshold", threshold);
    config.saveInt(kSection, "noise", noise);
    config.saveInt(kSection, "indent", indent);
}
