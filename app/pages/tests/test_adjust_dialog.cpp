// The colour adjustment dialog and its value panel: slider and spin box pairing (a typed gamma
// stays as typed), the preview through the driver's colour operation, live application and its
// undoing on Cancel, and the [adjust] keys, written only on OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <vector>

#include "adjust/dialog_imgproc_adjust.h"
#include "adjust/widget_imgproc_base.h"
#include "settings/page_config.h"
#include "support/page_files.h"

using namespace pages_test;
using qarn::pages::pageConfig;

namespace {

// Copies the whole buffer, row padding included, so later changes to the image do not touch the
// copy. A null image or a refused query gives an empty vector.
std::vector<unsigned char> pixels(LumoImage image) {
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    if (!image || LumoBase_GetImageInfo(image, &info) != LUMO_OK ||
        LumoBase_GetImageData(image, &data) != LUMO_OK)
        return {};
    return std::vector<unsigned char>(data, data + size_t(info.widthStep) * info.height);
}

// Sends key events to the spin box's inner line edit, so the value passes through its text parsing
// as real typing does, unlike setValue(). Selecting everything first makes the keys replace the
// old text.
void typeInto(QAbstractSpinBox* spin, const QString& text) {
    auto* edit = spin->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class AdjustTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration outlives a test, and KeysPersistOnlyOnOk leaves both keys true;
        // resetting them keeps the tests independent of their order.
        pageConfig().saveBool("adjust", "preview", false);
        pageConfig().saveBool("adjust", "applyImg", false);
        page = makeImage(64, 48, LUMO_IMAGE_RGB);
        original = pixels(page.get());
    }
    // Dialogs get the raw pointer, so the page is held by the fixture, which outlives the dialogs
    // local to a test.
    ImagePtr page;
    std::vector<unsigned char> original;
};

TEST_F(AdjustTest, TypedGammaStaysAsTypedAndDrivesThePreview) {
    Dialog_ImgProc_Adjust dialog(page.get());
    EXPECT_EQ(pixels(dialog.getAdjustedImage()), original);  // nothing computed on opening
    auto* spin = dialog.findChild<QDoubleSpinBox*>("dspin_gamma");
    typeInto(spin, "0.29");
    EXPECT_DOUBLE_EQ(spin->value(), 0.29);
    // The slider counts hundredths. In floating point 0.29 * 100 falls just below 29, so a
    // conversion that truncated would give 28 and fail here.
    EXPECT_EQ(dialog.findChild<QSlider*>("slider_gamma")->value(), 29);
    EXPECT_DOUBLE_EQ(dialog.gamma(), 0.29);
    EXPECT_NE(pixels(dialog.getAdjustedImage()), original);
    // The adjustment must go into a separate image, since Cancel depends on the original staying
    // as it was.
    EXPECT_EQ(pixels(dialog.getOriginalImage()), original);
}

TEST_F(AdjustTest, EachSliderMoveEmitsOneValue) {
    Widget_Imgproc_Base panel;
    QSignalSpy brightness(&panel, &Widget_Imgproc_Base::brightness_change);
    QSignalSpy gamma(&panel, &Widget_Imgproc_Base::gamma_change);
    panel.findChild<QSlider*>("slider_brightness")->setValue(40);
    panel.findChild<QSlider*>("slider_gamma")->setValue(250);
    // Slider and spin box follow each other; a count of one shows that this echo does not emit the
    // value a second time.
    ASSERT_EQ(brightness.count(), 1);
    EXPECT_EQ(brightness.at(0).at(0).toInt(), 40);
    ASSERT_EQ(gamma.count(), 1);
    EXPECT_DOUBLE_EQ(gamma.at(0).at(0).toDouble(), 2.5);
    EXPECT_EQ(panel.findChild<QSpinBox*>("spin_brightness")->value(), 40);
}

TEST_F(AdjustTest, LiveApplicationThenCancelGivesBackTheShownPage) {
    Dialog_ImgProc_Adjust dialog(page.get());
    std::vector<std::vector<unsigned char>> shown;
    // The pixels are copied inside the slot, so the comparisons below do not depend on how long
    // the emitted image lives.
    QObject::connect(&dialog, &Dialog_ImgProc_Adjust::applyToImage,
                     [&](LumoImage image) { shown.push_back(pixels(image)); });
    dialog.findChild<QCheckBox*>("cbtn_applyImg")->setChecked(true);
    dialog.panel()->setBrightness(60);
    // One emission comes from ticking the box and one from the brightness change.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown.back(), original);
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // What the host shows again on Cancel.
    EXPECT_EQ(pixels(dialog.getOriginalImage()), original);
    // The box was ticked, but the dialog was cancelled, so the stored key keeps the value from
    // SetUp.
    EXPECT_FALSE(pageConfig().getBool("adjust", "applyImg", false));
}

TEST_F(AdjustTest, RestoreDefaultsRecomputesNeutralValues) {
    Dialog_ImgProc_Adjust dialog(page.get());
    dialog.panel()->setContrast(50);
    dialog.findChild<QDialogButtonBox*>("buttonBox")
        ->button(QDialogButtonBox::RestoreDefaults)
        ->click();
    // The control and the dialog's own value are checked separately, so a reset that moved the
    // spin box alone would fail.
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spin_contrast")->value(), 0);
    EXPECT_EQ(dialog.contrast(), 0);
    EXPECT_EQ(dialog.result(), 0);  // still open
}

TEST_F(AdjustTest, KeysPersistOnlyOnOk) {
    {
        // The block destroys the dialog before the key is read, so a save made during destruction
        // would be caught too.
        Dialog_ImgProc_Adjust dialog(page.get());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("cbtn_preview")->isChecked());
        // The dialog is not shown here, so isVisible() would be false for any child; isHidden()
        // tells whether the group itself was hidden.
        EXPECT_TRUE(dialog.findChild<QWidget*>("gbox_before")->isHidden());
        dialog.findChild<QCheckBox*>("cbtn_preview")->setChecked(true);
        dialog.reject();
    }
    EXPECT_FALSE(pageConfig().getBool("adjust", "preview", false));
    {
        Dialog_ImgProc_Adjust dialog(page.get());
        dialog.findChild<QCheckBox*>("cbtn_preview")->setChecked(true);
        dialog.findChild<QCheckBox*>("cbtn_applyImg")->setChecked(true);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(pageConfig().getBool("adjust", "preview", false));
    EXPECT_TRUE(pageConfig().getBool("adjust", "applyImg", false));
    // A new dialog must take the saved key at construction: the box is ticked and the group it
    // controls is no longer hidden.
    Dialog_ImgProc_Adjust reopened(page.get());
    EXPECT_TRUE(reopened.findChild<QCheckBox*>("cbtn_preview")->isChecked());
    EXPECT_FALSE(reopened.findChild<QWidget*>("gbox_before")->isHidden());
}

}  // namespace
