// The adjustment side panel and its handle float over the main window's right edge: hidden until
// an image is shown, placed just outside the edge with the handle at it, slid in and out by the
// handle, and kept in place when the window is resized. The panel's values preview the viewed
// page; OK keeps the preview as an edit (saved at once with automatic saving), Cancel puts back
// the page as the panel found it, an earlier turn included; every new page in the viewer becomes
// the panel's base.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>

#include "QarnImgFmt.h"
#include "adjust/widget_imgproc_sidebar.h"
#include "main_window.h"
#include "support/shell_session.h"
#include "support/window_fixture.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// What an image shows: its size, type and packed rows.
struct Shot {
    LumoUInt width = 0, height = 0, type = 0;
    QByteArray rows;
    bool operator==(const Shot& o) const {
        return width == o.width && height == o.height && type == o.type && rows == o.rows;
    }
    bool operator!=(const Shot& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Shot& shot) {
    return out << shot.width << "x" << shot.height << " type " << shot.type;
}

// The image as it is, or converted to the type given.
Shot shotOf(LumoImage image, LumoUInt type = 0) {
    Shot shot;
    LumoImage converted = nullptr;
    if (!image || LumoBase_CloneImage(image, type, LUMO_ORIGIN_TOP_LEFT, &converted) != LUMO_OK)
        return shot;
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    LumoBase_GetImageInfo(converted, &info);
    LumoBase_GetImageData(converted, &data);
    const int perPixel[] = {0, 0, 1, 3, 3, 4, 4};
    const int rowBytes = info.type == LUMO_IMAGE_BINARY ? int(info.width + 7) / 8
                                                        : int(info.width) * perPixel[info.type];
    shot.width = info.width;
    shot.height = info.height;
    shot.type = info.type;
    for (LumoUInt y = 0; y < info.height; ++y)
        shot.rows.append(reinterpret_cast<const char*>(data + y * info.widthStep), rowBytes);
    LumoBase_DestroyImage(converted);
    return shot;
}

Shot shotOfFile(const QString& file, LumoUInt type) {
    LumoImageReader reader = nullptr;
    LumoImage image = nullptr;
    if (LumoImgFmt_OpenImageReader(QFile::encodeName(file).constData(), 0, &reader) != LUMO_OK)
        return {};
    LumoImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, LUMO_ORIGIN_TOP_LEFT, &image);
    LumoImgFmt_CloseImageReader(reader);
    const Shot shot = shotOf(image, type);
    if (image) LumoBase_DestroyImage(image);
    return shot;
}

// Runs act on the next modal dialog as soon as it shows.
void onNextDialog(std::function<void(QDialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

QPushButton* okOf(QDialog* dialog) {
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// A colour page with every grey level along its width and dark lines across like text, so that
// a brightness step, a turn and a binarisation each change what it shows.
QString writeGradientPage(const QString& path, int w, int h) {
    QImage page(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.setPixel(x, y, y % 10 == 5 ? qRgb(0, 0, 0) : qRgb(x * 255 / (w - 1), y * 3, 90));
    EXPECT_TRUE(page.save(path));
    return QDir::cleanPath(path);
}

class SidePanel : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window->resize(900, 700);
        window->show();
        runEventsFor(std::chrono::milliseconds(50));
    }
    bool waitForTheViewer() {
        return waitFor([&] { return window->viewer()->getImage() != nullptr; });
    }
    // Lists the file as the only page and waits for the viewer to show it.
    void view(const QString& file) {
        ASSERT_TRUE(window->thumbnail()->addItem(file));
        ASSERT_TRUE(window->thumbnail()->setCurrItem(0));
        ASSERT_TRUE(waitForTheViewer());
    }
    void showAnImage() {
        const QString file = folder + "/page.png";
        QImage page(60, 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        ASSERT_TRUE(page.save(file));
        ASSERT_NO_FATAL_FAILURE(view(file));
        window->updateActionStatus();
    }
    // Ends the running slide at once.
    void finishSlide() {
        for (auto* animation : window->findChildren<QPropertyAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
    }
    template <class W>
    W* panelChild(const char* name) {
        W* widget = window->sideBar()->findChild<W*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    void showGradientPage() {
        page = writeGradientPage(folder + "/page.png", 64, 40);
        view(page);
    }
    void slideIn() {
        window->sideBarHandle()->click();
        finishSlide();
        ASSERT_TRUE(window->isSideBarShown());
    }
    Shot viewed() const { return shotOf(window->viewer()->getImage()); }
    bool okEnabled() { return panelChild<QPushButton>("pbtn_ok")->isEnabled(); }
    bool adjustEnabled() const { return window->action("act_adjust")->isEnabled(); }
    void confirmABrightnessStep(bool autoSave);

    QString page;
};

TEST_F(SidePanel, HiddenUntilAnImageIsShownThenJustOutsideTheRightEdge) {
    QWidget* panel = window->sideBar();
    QPushButton* handle = window->sideBarHandle();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(handle->isVisible());
    EXPECT_EQ(handle->text(), "<<");
    EXPECT_EQ(handle->size(), QSize(25, 50));

    showAnImage();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(handle->isVisible());
    const int W = window->width(), H = window->height();
    EXPECT_EQ(panel->pos(), QPoint(W, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - 25, H / 2 - 25));
}

TEST_F(SidePanel, TheHandleSlidesThePanelInAndOutAndResizingKeepsItPlaced) {
    showAnImage();
    QWidget* panel = window->sideBar();
    QPushButton* handle = window->sideBarHandle();
    handle->click();
    finishSlide();
    int W = window->width(), H = window->height();
    const int w = panel->width();
    EXPECT_TRUE(window->isSideBarShown());
    EXPECT_EQ(handle->text(), ">>");
    EXPECT_EQ(panel->pos(), QPoint(W - w, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - w - 25, H / 2 - 25));

    // Shown, a resize keeps the handle flush against the panel.
    window->resize(1000, 760);
    runEventsFor(std::chrono::milliseconds(50));
    W = window->width();
    H = window->height();
    EXPECT_EQ(panel->pos(), QPoint(W - w, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - w - 25, H / 2 - 25));

    handle->click();
    finishSlide();
    EXPECT_FALSE(window->isSideBarShown());
    EXPECT_EQ(handle->text(), "<<");
    // Hidden, a resize keeps the panel fully outside and only the handle at the edge.
    window->resize(880, 640);
    runEventsFor(std::chrono::milliseconds(50));
    W = window->width();
    H = window->height();
    EXPECT_EQ(panel->pos(), QPoint(W, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - 25, H / 2 - 25));
}

TEST_F(SidePanel, AfterATurnTheValuesPreviewTheTurnedPageAndCancelKeepsTheTurnCounted) {
    showGradientPage();
    window->action("act_90Right")->trigger();
    ASSERT_TRUE(window->isModified());
    const Shot turned = viewed();
    ASSERT_EQ(turned.width, 40u);
    ASSERT_EQ(turned.height, 64u);
    LumoImage turnedCopy = nullptr;
    ASSERT_EQ(LumoBase_CloneImage(window->viewer()->getImage(), 0, 0, &turnedCopy), LUMO_OK);

    slideIn();
    panelChild<QSpinBox>("spin_brightness")->setValue(60);
    LumoImage expected = sideBarAdjustedImage(turnedCopy, 60, 0, 1.0, false);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(viewed(), shotOf(expected));
    EXPECT_NE(viewed(), turned);
    LumoBase_DestroyImage(expected);
    LumoBase_DestroyImage(turnedCopy);
    EXPECT_TRUE(window->isSideBarPreview());
    EXPECT_FALSE(adjustEnabled());

    panelChild<QPushButton>("pbtn_cancel")->click();
    finishSlide();
    EXPECT_EQ(viewed(), turned);
    EXPECT_TRUE(window->isModified());
    EXPECT_FALSE(window->isSideBarPreview());
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(adjustEnabled());
    EXPECT_FALSE(window->isSideBarShown());
    EXPECT_EQ(window->sideBarHandle()->text(), "<<");
}

TEST_F(SidePanel, EnhanceTextAloneBinarisesThePreview) {
    showGradientPage();
    const Shot before = viewed();
    slideIn();
    panelChild<QCheckBox>("checkBox_enhanceText")->setChecked(true);
    const Shot shown = shotOf(window->viewer()->getImage(), LUMO_IMAGE_RGB);
    ASSERT_EQ(shown.width, before.width);
    ASSERT_EQ(shown.height, before.height);
    std::set<unsigned char> levels;
    for (int i = 0; i + 2 < shown.rows.size(); i += 3) {
        const auto r = uchar(shown.rows[i]), g = uchar(shown.rows[i + 1]),
                   b = uchar(shown.rows[i + 2]);
        EXPECT_TRUE(r == g && g == b) << i;
        levels.insert(r);
    }
    EXPECT_EQ(levels, (std::set<unsigned char>{0, 255}));
    EXPECT_TRUE(window->isSideBarPreview());
    EXPECT_FALSE(window->isModified());
}

// OK is offered only when the page can be saved back: a file of one page, not a page of a
// multi-page file.
TEST_F(SidePanel, OkIsOfferedOnlyForAFileOfOnePage) {
    const QString single = writeGradientPage(folder + "/single.png", 30, 20);
    const QString multi = writeTiff(folder + "/multi.tif", 2);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(window->thumbnail()->addItems({single, multi}));
    ASSERT_EQ(window->thumbnail()->getItemCount(), 3);

    const struct {
        int item;
        bool ok;
    } cases[] = {{0, true}, {1, false}, {2, false}, {0, true}};
    int brightness = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(window->thumbnail()->setCurrItem(c.item));
        ASSERT_TRUE(waitForTheViewer());
        EXPECT_FALSE(okEnabled()) << c.item;  // a new page: nothing to take back yet
        panelChild<QSpinBox>("spin_brightness")->setValue(brightness += 10);
        EXPECT_TRUE(window->isSideBarPreview()) << c.item;
        EXPECT_EQ(okEnabled(), c.ok) << c.item;
    }
}

// A page newly in the viewer is the panel's base: its controls back at their defaults, its OK
// off and no preview pending, whichever way the page came.
TEST_F(SidePanel, EveryNewPageInTheViewerBecomesThePanelsBase) {
    const QString first = writeGradientPage(folder + "/first.png", 30, 20);
    const QString second = writeGradientPage(folder + "/second.png", 50, 26);
    ASSERT_TRUE(window->thumbnail()->addItems({first, second}));
    QSpinBox* brightness = panelChild<QSpinBox>("spin_brightness");

    const std::function<void()> arrivals[] = {
        [&] { ASSERT_TRUE(window->thumbnail()->setCurrItem(0)); },
        [&] { ASSERT_TRUE(window->thumbnail()->setCurrItem(1)); },
        [&] { ASSERT_TRUE(window->showPageInViewer(first, 1, 0)); },
        [&] { window->action("act_90Left")->trigger(); },
        [&] { window->action("act_180")->trigger(); },
        [&] {
            // Adjust waits for the panel's preview to end; a confirmed step changes the page.
            panelChild<QPushButton>("pbtn_cancel")->click();
            onNextDialog([](QDialog* dialog) {
                dialog->findChild<QSpinBox*>("spin_brightness")->setValue(30);
                okOf(dialog)->click();
            });
            window->action("act_adjust")->trigger();
        },
        [&] {
            onNextDialog([](QDialog* dialog) {
                dialog->findChild<QCheckBox*>("cbtn_crop")->setChecked(true);
                okOf(dialog)->click();
            });
            window->action("act_autoCrop")->trigger();
        },
        [&] {
            onNextDialog(
                [](QDialog* dialog) { dialog->findChild<QPushButton*>("btn_ok")->click(); });
            window->action("act_imageEdit")->trigger();
        },
    };
    Shot previous;
    for (std::size_t i = 0; i < std::size(arrivals); ++i) {
        arrivals[i]();
        ASSERT_TRUE(waitForTheViewer());
        EXPECT_EQ(shotOf(window->sideBar()->image()), viewed()) << i;
        EXPECT_NE(viewed(), previous) << i;
        previous = viewed();
        EXPECT_EQ(brightness->value(), 0) << i;
        EXPECT_FALSE(okEnabled()) << i;
        EXPECT_FALSE(window->isSideBarPreview()) << i;
        EXPECT_TRUE(adjustEnabled()) << i;
        brightness->setValue(40);  // a preview pending when the next page comes
        ASSERT_TRUE(window->isSideBarPreview());
    }
}

// OK keeps the preview as an edit of the page, the panel's new base; with automatic saving the
// page's own file is rewritten at once and the page counts as unchanged again.
void SidePanel::confirmABrightnessStep(bool autoSave) {
    showGradientPage();
    if (autoSave) window->action("act_autoSave")->trigger();
    ASSERT_EQ(window->isAutoSave(), autoSave);
    const Shot onDisk = shotOfFile(page, LUMO_IMAGE_RGB);
    ASSERT_EQ(shotOf(window->viewer()->getImage(), LUMO_IMAGE_RGB), onDisk);
    slideIn();
    panelChild<QSpinBox>("spin_brightness")->setValue(-70);
    const Shot preview = shotOf(window->viewer()->getImage(), LUMO_IMAGE_RGB);
    ASSERT_NE(preview, onDisk);
    ASSERT_TRUE(okEnabled());
    panelChild<QPushButton>("pbtn_ok")->click();
    finishSlide();

    EXPECT_EQ(shotOf(window->viewer()->getImage(), LUMO_IMAGE_RGB), preview);
    EXPECT_EQ(shotOfFile(page, LUMO_IMAGE_RGB), autoSave ? preview : onDisk);
    EXPECT_EQ(window->isModified(), !autoSave);
    EXPECT_FALSE(window->isSideBarPreview());
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(adjustEnabled());
    EXPECT_FALSE(window->isSideBarShown());
    EXPECT_EQ(shotOf(window->sideBar()->image(), LUMO_IMAGE_RGB), preview);
    EXPECT_EQ(panelChild<QSpinBox>("spin_brightness")->value(), 0);
}

TEST_F(SidePanel, OkMakesThePreviewAnEditOfThePage) { confirmABrightnessStep(false); }

TEST_F(SidePanel, OkWithAutomaticSavingRewritesAFileOfOnePage) { confirmABrightnessStep(true); }

// A scanned page the viewer shows while the scan runs is the panel's base too: a brightness step
// afterwards previews the scanned page, not the page viewed before the scan.
TEST_F(SidePanel, AScannedPageInTheViewerBecomesThePanelsBase) {
    window.reset();
    chooseT72Source();
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    // "Do NOT clear" the listed page, and no further scan.
    prompts.answer = [](const PromptSeen& p) { return p.buttons.size() > 1 ? 1 : 0; };
    window = std::make_unique<MainWindow>("english");
    window->show();
    ASSERT_NE(window->device(), nullptr);
    showGradientPage();
    const Shot before = viewed();
    window->action("act_acquire")->trigger();
    ASSERT_TRUE(
        waitFor([&] { return !window->isScanning() && window->thumbnail()->getItemCount() > 1; }));
    runEventsFor(std::chrono::milliseconds(200));
    ASSERT_NE(viewed(), before);
    EXPECT_EQ(shotOf(window->sideBar()->image()), viewed());
    EXPECT_FALSE(window->isSideBarPreview());
    window.reset();
}

}  // namespace
