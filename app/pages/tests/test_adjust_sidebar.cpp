// The adjustment side bar: what each control emits (a slider drag once, on release; a typed
// gamma as typed), OK and Cancel, the panel's own copy of the page, and the host's image for
// the values (text enhancement alone binarises).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <set>
#include <vector>

#include "adjust/widget_imgproc_sidebar.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

// Works the side bar through its child widgets, found by object name, and compares what it emits
// with what was set. SetUp connects applyToImage and finish to lambdas that append to applied and
// finished, so after an action the tests read those two vectors in the order of emission. A test
// that counts emissions calls setImage first, because the controls act on the page the bar was
// given. The last test leaves the bar's signals aside: it calls sideBarAdjustedImage directly and
// compares pixel bytes.
struct Applied {
    LumoImage image;
    int brightness, contrast;
    double gamma;
    bool enhance;
};

class SideBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = makeImage(40, 30, LUMO_IMAGE_RGB);
        // No receiver object is given, so the lambda runs directly inside the emit. The entry is
        // therefore in applied as soon as the setter or click that caused it returns, and the
        // tests need no event loop.
        QObject::connect(&bar, &Widget_Imgproc_SideBar::applyToImage,
                         [this](LumoImage image, int b, int c, double g, bool e) {
                             applied.push_back({image, b, c, g, e});
                         });
        QObject::connect(&bar, &Widget_Imgproc_SideBar::finish,
                         [this](bool ok) { finished.push_back(ok); });
    }
    template <class W>
    W* child(const char* name) {
        W* widget = bar.findChild<W*>(name);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a renamed widget is
        // reported here by its name and the lookup goes on.
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    ImagePtr page;
    Widget_Imgproc_SideBar bar;
    std::vector<Applied> applied;
    std::vector<bool> finished;
};

TEST_F(SideBarTest, KeepsItsOwnCopyAndResetsOnANewPage) {
    EXPECT_FALSE(child<QPushButton>("pbtn_ok")->isEnabled());
    bar.setImage(page.get());
    ASSERT_TRUE(bar.image());
    // The bar must hold a different handle from the page it was given, so that adjusting it cannot
    // alter the caller's page.
    EXPECT_NE(bar.image(), page.get());
    EXPECT_TRUE(applied.empty());  // controls already at their defaults
    child<QSpinBox>("spin_contrast")->setValue(20);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].image, bar.image());
    EXPECT_EQ(applied[0].contrast, 20);
    ImagePtr other = makeImage(10, 10, LUMO_IMAGE_GRAY);
    bar.setImage(other.get());
    ASSERT_EQ(applied.size(), 2u);  // the contrast reset applies the new copy unadjusted
    EXPECT_EQ(applied[1].image, bar.image());
    EXPECT_EQ(applied[1].contrast, 0);
}

TEST_F(SideBarTest, ASliderDragAppliesOnceOnRelease) {
    bar.setImage(page.get());
    auto* slider = child<QSlider>("slider_brightness");
    // Marks the handle as held, so the two position changes that follow count as parts of one
    // drag. Neither the 30 on the way nor the 60 may be applied yet.
    slider->setSliderDown(true);
    slider->setSliderPosition(30);
    slider->setSliderPosition(60);
    EXPECT_TRUE(applied.empty());
    slider->setSliderDown(false);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].brightness, 60);
    // The spin box has followed the slider to 60, and the count of one above shows that this did
    // not cause a second emission.
    EXPECT_EQ(child<QSpinBox>("spin_brightness")->value(), 60);
}

TEST_F(SideBarTest, TypedGammaStaysAsTyped) {
    bar.setImage(page.get());
    auto* spin = child<QDoubleSpinBox>("dspin_gamma");
    auto* edit = spin->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // Selects the old text so that the first key replaces it; otherwise the digits would be
    // inserted into the default value.
    edit->selectAll();
    QTest::keyClicks(edit, "0.29");
    EXPECT_DOUBLE_EQ(spin->value(), 0.29);
    // The slider holds gamma in hundredths. In binary floating point 0.29 * 100 falls just below
    // 29, so cutting it off would give 28, and a value copied back from the slider would then
    // spoil the typed 0.29.
    EXPECT_EQ(child<QSlider>("slider_gamma")->value(), 29);
    ASSERT_FALSE(applied.empty());
    // Keys arrive one at a time and earlier ones may already form a value, so the final emission
    // is checked and not the count.
    EXPECT_DOUBLE_EQ(applied.back().gamma, 0.29);
}

TEST_F(SideBarTest, CancelAppliesTheUnadjustedPageOkKeepsTheShownOne) {
    bar.setImage(page.get());
    child<QSpinBox>("spin_brightness")->setValue(50);
    child<QCheckBox>("checkBox_enhanceText")->setChecked(true);
    const size_t before = applied.size();
    child<QPushButton>("pbtn_cancel")->click();
    // Cancel may reset several controls in turn, so how many emissions it makes is left open; what
    // counts is that the final one carries the neutral values.
    ASSERT_GT(applied.size(), before);
    const Applied& last = applied.back();
    EXPECT_EQ(last.brightness, 0);
    EXPECT_EQ(last.contrast, 0);
    EXPECT_DOUBLE_EQ(last.gamma, 1.0);
    EXPECT_FALSE(last.enhance);
    EXPECT_EQ(finished, std::vector<bool>{false});

    child<QSpinBox>("spin_brightness")->setValue(70);
    const size_t beforeOk = applied.size();
    // click() does nothing on a disabled button, so the panel is enabled explicitly before OK is
    // pressed for the second round.
    bar.setPanelEnabled(true);
    child<QPushButton>("pbtn_ok")->click();
    EXPECT_EQ(applied.size(), beforeOk);  // the shown page stays adjusted
    // OK returns the controls to neutral as Cancel does, but here the reset must stay silent, or
    // the host would lose the adjustment of 70.
    EXPECT_EQ(child<QSpinBox>("spin_brightness")->value(), 0);
    EXPECT_EQ(finished, (std::vector<bool>{false, true}));
}

TEST_F(SideBarTest, EnhanceTextAloneBinarises) {
    ImagePtr plain(sideBarAdjustedImage(page.get(), 0, 0, 1.0, false));
    ImagePtr enhanced(sideBarAdjustedImage(page.get(), 0, 0, 1.0, true));
    ASSERT_TRUE(plain && enhanced);
    // Without a page there is no result, even with enhancement asked for.
    EXPECT_FALSE(sideBarAdjustedImage(nullptr, 0, 0, 1.0, true));
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    unsigned char* original = nullptr;
    ASSERT_EQ(LumoBase_GetImageInfo(enhanced.get(), &info), LUMO_OK);
    LumoBase_GetImageData(enhanced.get(), &data);
    LumoBase_GetImageData(page.get(), &original);
    std::set<int> levels;
    int changed = 0;
    // Walks the three colour bytes of each pixel and leaves out any padding at the row end: a 40
    // pixel row gives 120 bytes.
    for (LumoUInt y = 0; y < info.height; ++y)
        for (LumoUInt x = 0; x < info.width * 3; ++x) {
            levels.insert(data[y * info.widthStep + x]);
            changed += data[y * info.widthStep + x] != original[y * info.widthStep + x];
        }
    EXPECT_LE(levels.size(), 2u);
    for (int level : levels) EXPECT_TRUE(level == 0 || level == 255) << level;
    // The level checks alone would also pass for a page that held nothing but 0 and 255 from the
    // start, so some byte must differ from the original.
    EXPECT_GT(changed, 0);
    // Without enhancement and at neutral values the page stays as it was.
    unsigned char* same = nullptr;
    LumoBase_GetImageData(plain.get(), &same);
    EXPECT_EQ(std::vector<unsigned char>(same, same + info.widthStep * info.height),
              std::vector<unsigned char>(original, original + info.widthStep * info.height));
}

}  // namespace
