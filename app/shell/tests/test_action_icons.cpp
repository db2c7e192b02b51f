// The actions' icons: every action the layout gives a picture shows the one drawn for it at
// build time (actions that share a picture show the same one), and the others show none.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSet>

#include "action_icons.h"
#include "action_table.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// True when the picture has visible pixels.
bool drawn(const QImage& image) {
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

class ActionIcons : public ::testing::Test {
protected:
    void SetUp() override { useFreshFolders(); }
    ScriptedPrompts prompts_;
    ForeignBoxCloser foreign_;
};

}  // namespace

TEST_F(ActionIcons, EachNamedPictureIsInTheResourcesAndDrawn) {
    QSet<QString> pictures;
    for (std::size_t i = 0; i < kActionIconCount; ++i) {
        const QString resource = QString::fromLatin1(kActionIcons[i].resource);
        if (pictures.contains(resource)) continue;
        pictures.insert(resource);
        SCOPED_TRACE(resource.toStdString());
        ASSERT_TRUE(QFile::exists(resource));
        const QImage image(resource);
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(drawn(image));
    }
    // Pictures of different actions differ unless the layout shares them.
    const QImage scan(":/images/image_rsc/actions/scan.png");
    const QImage zoomIn(":/images/image_rsc/actions/zoom-in.png");
    const QImage zoomOut(":/images/image_rsc/actions/zoom-out.png");
    EXPECT_NE(scan, zoomIn);
    EXPECT_NE(zoomIn, zoomOut);
}

TEST_F(ActionIcons, TheWindowsActionsShowTheirPictures) {
    MainWindow w("english");
    QSet<QString> withIcon;
    for (std::size_t i = 0; i < kActionIconCount; ++i) {
        const ActionIcon& row = kActionIcons[i];
        SCOPED_TRACE(row.name);
        auto* act = w.findChild<QAction*>(QString::fromLatin1(row.name));
        ASSERT_NE(act, nullptr);
        ASSERT_FALSE(act->icon().isNull());
        EXPECT_EQ(act->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(QString::fromLatin1(row.resource)).convertToFormat(QImage::Format_ARGB32));
        withIcon.insert(QString::fromLatin1(row.name));
    }
    for (std::size_t i = 0; i < kActionRowCount; ++i) {
        if (withIcon.contains(QString::fromLatin1(kActionRows[i].name))) continue;
        EXPECT_TRUE(w.action(kActionRows[i].name)->icon().isNull()) << kActionRows[i].name;
    }
    // Shared pictures.
    EXPECT_EQ(w.action("act_closeAll")->icon().pixmap(32, 32).toImage(),
              w.action("act_closeFile")->icon().pixmap(32, 32).toImage());
    EXPECT_EQ(w.action("act_autoRotateAll")->icon().pixmap(32, 32).toImage(),
              w.action("act_autoRotateSelected")->icon().pixmap(32, 32).toImage());
}
