/*
 * Lets the user tune brightness, contrast and gamma of one image and watch the result. The control
 * panel reports a changed value by signal, a slot stores it, and updatePreview() renders the
 * untouched image of view_before_ into a new one for view_after_. While "Apply to image" is
 * ticked, the result also goes out through applyToImage. The after view thus serves the preview,
 * the host and getAdjustedImage() alike, and it is updated even while the previews are hidden. OK
 * stores the two tick boxes in the page configuration.
 */
#include "adjust/dialog_imgproc_adjust.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "QarnScannerQd.h"
#include "adjust/widget_imgproc_base.h"
#include "settings/page_config.h"
#include "viewer/lumo_viewer.h"

using qarn::pages::pageConfig;

namespace {

constexpr const char* kSection = "adjust";

QGroupBox* previewBox(QWidget* parent, const char* name, const QString& title, const char* view,
                      LumoViewer** viewer) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    *viewer = new LumoViewer(box);
    (*viewer)->setObjectName(view);
    (*viewer)->setMinimumSize(150, 100);
    layout->addWidget(*viewer);
    return box;
}

}  // namespace

Dialog_ImgProc_Adjust::Dialog_ImgProc_Adjust(LumoImage image, QWidget* parent) : QDialog(parent) {
    setObjectName("Dialog_ImgProc_Adjust");
    resize(463, 543);
    setWindowTitle(tr("Adjust"));
    layout_ = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    cbtn_preview_ = new QCheckBox(tr("Show preview"), this);
    cbtn_preview_->setObjectName("cbtn_preview");
    top->addWidget(cbtn_preview_);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    top->addWidget(line, 1);
    layout_->addLayout(top);

    previewRow_ = new QHBoxLayout;
    gbox_before_ = previewBox(this, "gbox_before", tr("Before"), "view_before", &view_before_);
    gbox_after_ = previewBox(this, "gbox_after", tr("After"), "view_after", &view_after_);
    previewRow_->addWidget(gbox_before_);
    previewRow_->addWidget(gbox_after_);
    layout_->addLayout(previewRow_);

    auto* applyRow = new QHBoxLayout;
    cbtn_applyImg_ = new QCheckBox(tr("Apply to image"), this);
    cbtn_applyImg_->setObjectName("cbtn_applyImg");
    applyRow->addWidget(cbtn_applyImg_);
    applyRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout_->addLayout(applyRow);
    layout_->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttonBox_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults,
        Qt::Horizontal, this);
    buttonBox_->setObjectName("buttonBox");
    layout_->addWidget(buttonBox_);
    connect(buttonBox_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox_, &QDialogButtonBox::clicked, this,
            &Dialog_ImgProc_Adjust::on_buttonBox_clicked);
    // Qt runs slots in connection order, so accept() has already closed the dialog when the tick
    // boxes are saved; the widgets still exist, so their states can be read.
    connect(buttonBox_, &QDialogButtonBox::accepted, this,
            &Dialog_ImgProc_Adjust::on_buttonBox_accepted);

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel_ = new Widget_Imgproc_Base(this);
    // Index 2 lies between the preview row (1) and the row with the apply box, which moves down to
    // 3. A row added above must raise this index.
    layout_->insertWidget(2, panel_);
    connect(panel_, &Widget_Imgproc_Base::brightness_change, this,
            &Dialog_ImgProc_Adjust::on_brightness_change, Qt::DirectConnection);
    connect(panel_, &Widget_Imgproc_Base::contrast_change, this,
            &Dialog_ImgProc_Adjust::on_contrast_change, Qt::DirectConnection);
    connect(panel_, &Widget_Imgproc_Base::gamma_change, this,
            &Dialog_ImgProc_Adjust::on_gamma_change, Qt::DirectConnection);

    view_before_->setImage(image);
    view_after_->setImage(image);

    brightness_ = 0;
    contrast_ = 0;
    gamma_ = 1.0;
    // The panel already stands at these values, and a spin box set to its current value emits
    // nothing, so no render happens here and both views show the given image.
    panel_->setBrightness(0);
    panel_->setContrast(0);
    panel_->setGamma(1.0);

    cbtn_preview_->setChecked(pageConfig().getBool(kSection, "preview", false));
    cbtn_applyImg_->setChecked(pageConfig().getBool(kSection, "applyImg", false));
    gbox_before_->setVisible(cbtn_preview_->isChecked());
    gbox_after_->setVisible(cbtn_preview_->isChecked());
    // Connected after the stored states are set, so that opening applies nothing to the host.
    connect(cbtn_preview_, &QCheckBox::toggled, this,
            &Dialog_ImgProc_Adjust::on_cbtn_preview_toggled);
    connect(cbtn_applyImg_, &QCheckBox::toggled, this,
            &Dialog_ImgProc_Adjust::on_cbtn_applyImg_toggled);
    // The toggled signal was not yet connected when the stored state was set, so the slot is
    // called by hand to give the preview row its stretch.
    on_cbtn_preview_toggled(cbtn_preview_->isChecked());

    buttonBox_->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    buttonBox_->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
    buttonBox_->button(QDialogButtonBox::RestoreDefaults)->setText(tr("restore default"));
}

LumoImage Dialog_ImgProc_Adjust::getAdjustedImage() const { return view_after_->getImage(); }

LumoImage Dialog_ImgProc_Adjust::getOriginalImage() const { return view_before_->getImage(); }

void Dialog_ImgProc_Adjust::on_brightness_change(int value) {
    brightness_ = value;
    updatePreview();
}

void Dialog_ImgProc_Adjust::on_contrast_change(int value) {
    contrast_ = value;
    updatePreview();
}

void Dialog_ImgProc_Adjust::on_gamma_change(double value) {
    gamma_ = value;
    updatePreview();
}

// Starts from the before image on each call, so changes replace one another: brightness 10
// followed by 20 renders the original with 20, not with 30.
void Dialog_ImgProc_Adjust::updatePreview() {
    LumoImage before = view_before_->getImage();
    LumoImageInfo info{};
    // Without a readable source image the after view stays as it is and nothing is emitted.
    if (!before || LumoBase_GetImageInfo(before, &info) != LUMO_OK) return;
    LumoImage adjusted = nullptr;
    if (LumoBase_CreateImage(info.width, info.height, info.type, info.origin, &adjusted) !=
            LUMO_OK ||
        !adjusted)
        return;
    LumoImgProc_ImageAdjustColors(before, adjusted, brightness_, contrast_, float(gamma_));
    view_after_->setImage(adjusted);
    // The temporary handle ends here, so the signal below passes the view's image instead.
    LumoBase_DestroyImage(adjusted);
    if (cbtn_applyImg_->isChecked()) emit applyToImage(view_after_->getImage());
}

void Dialog_ImgProc_Adjust::on_cbtn_preview_toggled(bool checked) {
    layout_->setStretchFactor(previewRow_, checked ? 1 : 0);
    gbox_before_->setVisible(checked);
    gbox_after_->setVisible(checked);
}

// Takes effect at once: ticking sends the current result, unticking sends the original, so the
// receiver gets the unadjusted image back.
void Dialog_ImgProc_Adjust::on_cbtn_applyImg_toggled(bool checked) {
    emit applyToImage(checked ? view_after_->getImage() : view_before_->getImage());
}

void Dialog_ImgProc_Adjust::on_buttonBox_clicked(QAbstractButton* button) {
    if (buttonBox_->standardButton(button) != QDialogButtonBox::RestoreDefaults) return;
    // The panel emits only for values that change: from brightness 20, contrast 5 and gamma 1.0 it
    // triggers two renders. The call to updatePreview() below also covers a panel already at its
    // defaults, which emits nothing.
    panel_->restoreDefault();
    brightness_ = 0;
    contrast_ = 0;
    gamma_ = 1.0;
    updatePreview();
}

void Dialog_ImgProc_Adjust::on_buttonBox_accepted() {
    pageConfig().saveBool(kSection, "preview", cbtn_preview_->isChecked());
    pageConfig().saveBool(kSection, "applyImg", cbtn_applyImg_->isChecked());
}
