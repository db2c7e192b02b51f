// The automatic crop options: first-start defaults, the result record and the parameter record
// that reaches the operation (the operation's defaults for what is unticked), [autoCrop] written
// only on OK, and the example chosen by the pointer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "adjust/dialog_imgproc_autocrop.h"
#include "settings/page_config.h"
#include "support/page_files.h"

using qarn::pages::PageConfig;
using qarn::pages::pageConfig;
using qarn::pages::replacePageConfig;

namespace {

// Checks the crop dialog against a configuration of its own. The fixture puts its PageConfig in
// place before a test builds a dialog and takes it out afterwards, so what the dialog loads and
// stores under autoCrop stays inside the test. Tests set controls by object name and press
// standard buttons, then read three things: the dialog's public record, the result of
// operationParam() and the stored values. Pointer tests send mouse moves to the dialog itself and
// read currentExample().
class AutoCropTest : public ::testing::Test {
protected:
    void SetUp() override { replacePageConfig(&config); }
    void TearDown() override { replacePageConfig(nullptr); }
    template <class W>
    static W* child(QDialog& dialog, const char* name) {
        W* widget = dialog.findChild<W*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    static void press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
    }
    // Turns a point of the given widget into dialog coordinates and delivers a move with no button
    // held straight to the dialog. sendEvent returns after handling, so the chosen example can be
    // read at once, and the real cursor plays no part.
    static void hover(QDialog& dialog, const QWidget* over, QPoint offset = {3, 3}) {
        const QPoint at = over->mapTo(&dialog, offset);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &move);
    }
    PageConfig config;
};

TEST_F(AutoCropTest, FirstStartDefaults) {
    Dialog_ImgProc_AutoCrop dialog;
    EXPECT_FALSE(child<QCheckBox>(dialog, "cbtn_crop")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "cbtn_corrSkew")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(dialog, "gbox_fillBlank")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(dialog, "gbox_param")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbtn_convex")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbtn_autoColor")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_threshold")->value(), 40);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_noise")->value(), 8);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_indent")->value(), 5);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_noise")->minimum(), 2);
    // With no pointer movement yet the index is -1 and the picture label is empty.
    EXPECT_EQ(dialog.currentExample(), -1);
    EXPECT_TRUE(child<QLabel>(dialog, "lab_imgBefore")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(AutoCropTest, TheRecordReachingTheOperation) {
    struct Case {
        bool fill, advanced;
        LumoImgAutoCropParam expected;
    };
    // Both rows set the same controls to 100, 20 and 10. With the two group boxes unticked the
    // operation must still get 40, 8 and 5, the first-start values; with both ticked it gets 100,
    // 20 and 10.
    const Case cases[] = {
        {false, false, {1, 0, 40.0, 8, 5, 0, 1}},
        {true, true, {0, 0, 100.0, 20, 10, 0, 1}},
    };
    for (const Case& c : cases) {
        Dialog_ImgProc_AutoCrop dialog;
        // Each control is set explicitly because the second dialog starts from what the first one
        // stored on OK. Setting values by code also works on controls that an unticked group box
        // has disabled.
        child<QCheckBox>(dialog, "cbtn_crop")->setChecked(true);
        child<QGroupBox>(dialog, "gbox_fillBlank")->setChecked(c.fill);
        child<QGroupBox>(dialog, "gbox_param")->setChecked(c.advanced);
        child<QRadioButton>(dialog, "rbtn_concave")->setChecked(true);
        child<QRadioButton>(dialog, "rbtn_defaultColor")->setChecked(true);
        child<QSpinBox>(dialog, "spin_threshold")->setValue(100);
        child<QSpinBox>(dialog, "spin_noise")->setValue(20);
        child<QSpinBox>(dialog, "spin_indent")->setValue(10);
        EXPECT_FALSE(dialog.crop);  // only an accept fills the record
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.crop);
        // The record keeps the choice made in the dialog even when the fill box is unticked.
        // Replacing it by a default happens in operationParam(), not here.
        EXPECT_FALSE(dialog.convex);
        const LumoImgAutoCropParam p = dialog.operationParam();
        EXPECT_EQ(p.convex, c.expected.convex);
        EXPECT_EQ(p.colour_flag, c.expected.colour_flag);
        EXPECT_DOUBLE_EQ(p.threshold, c.expected.threshold);
        EXPECT_EQ(p.noise, c.expected.noise);
        EXPECT_EQ(p.indent, c.expected.indent);
        EXPECT_EQ(p.fixed_area, 0);
        EXPECT_EQ(p.scale_flag, 1);
    }
    // The fallbacks 0 and true differ from the expected 100 and false, so a key that was not
    // written fails the check.
    EXPECT_EQ(config.getInt("autoCrop", "threshold", 0), 100);
    EXPECT_FALSE(config.getBool("autoCrop", "convex", true));
}

TEST_F(AutoCropTest, RestoreDefaultsThenCancelStoresNothing) {
    // Stored before the dialog is built, since the controls take their starting values from the
    // configuration at that point.
    config.saveBool("autoCrop", "crop", true);
    config.saveInt("autoCrop", "noise", 30);
    Dialog_ImgProc_AutoCrop dialog;
    EXPECT_TRUE(child<QCheckBox>(dialog, "cbtn_crop")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_noise")->value(), 30);
    // Restoring changes the controls alone: noise goes from 30 to 8 on screen while the
    // configuration still holds 30.
    press(dialog, QDialogButtonBox::RestoreDefaults);
    EXPECT_FALSE(child<QCheckBox>(dialog, "cbtn_crop")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_noise")->value(), 8);
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_TRUE(config.getBool("autoCrop", "crop", false));
    EXPECT_EQ(config.getInt("autoCrop", "noise", 0), 30);
    EXPECT_FALSE(dialog.crop);
}

TEST_F(AutoCropTest, ThePointerChoosesTheExample) {
    Dialog_ImgProc_AutoCrop dialog;
    // Showing the dialog lays out its widgets; hover() needs their real positions and sizes.
    dialog.show();
    auto* fill = child<QGroupBox>(dialog, "gbox_fillBlank");
    auto* convex = child<QRadioButton>(dialog, "rbtn_convex");
    hover(dialog, child<QCheckBox>(dialog, "cbtn_crop"));
    EXPECT_EQ(dialog.currentExample(), 0);
    EXPECT_EQ(child<QLabel>(dialog, "lab_imgBefore")->pixmap(Qt::ReturnByValue).size(),
              QSize(100, 100));
    EXPECT_EQ(child<QLabel>(dialog, "lab_arrow")->pixmap(Qt::ReturnByValue).size(), QSize(36, 36));
    // A point three pixels inside the lower right corner hits the group box itself and not one of
    // its controls.
    hover(dialog, fill, {fill->width() - 3, fill->height() - 3});  // unticked box
    EXPECT_EQ(dialog.currentExample(), 2);
    fill->setChecked(true);
    hover(dialog, convex);
    EXPECT_EQ(dialog.currentExample(), 3);
    // The same point now gives another answer because the box is ticked and the pointer came from
    // one of its options: example 3 stays instead of changing to 2.
    hover(dialog, fill, {fill->width() - 3, fill->height() - 3});  // an empty part
    EXPECT_EQ(dialog.currentExample(), 3);
    hover(dialog, child<QRadioButton>(dialog, "rbtn_defaultColor"));
    EXPECT_EQ(dialog.currentExample(), 6);
    hover(dialog, child<QCheckBox>(dialog, "cbtn_corrSkew"));
    EXPECT_EQ(dialog.currentExample(), 1);
    // The box is still ticked, but the last example was 1, which comes from outside it, so its
    // empty part chooses 2 again. The result thus depends on the previous example as well as on
    // the position.
    hover(dialog, fill, {fill->width() - 3, fill->height() - 3});
    EXPECT_EQ(dialog.currentExample(), 2);
    hover(dialog, child<QGroupBox>(dialog, "gbox_param"));  // outside the fill box: kept
    EXPECT_EQ(dialog.currentExample(), 2);
}

}  // namespace
