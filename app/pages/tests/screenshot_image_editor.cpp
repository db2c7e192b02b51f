// Saves a picture of the image editor over a page with a rectangle, an arrow, a stroke, a mask
// and an open text box: build/artifacts/app/image_editor.png (run on a display, under xvfb-run).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <cstdlib>

#include "editor/dialog_image_editor.h"
#include "support/editor_annotations.h"
#include "support/page_files.h"

using namespace pages_test;

TEST(Screenshot, ImageEditor) {
    Dialog_ImageEditor dialog;
    dialog.setImage(letterPage());
    ASSERT_TRUE(annotateLetterPage(dialog, {600, 640}, "Signed 12.03"));
    dialog.show();
    waitFor([] { return false; }, 1500);
    const char* artifacts = std::getenv("QARN_ARTIFACTS");
    ASSERT_TRUE(artifacts);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    const QString file = QString::fromUtf8(artifacts) + "/image_editor.png";
    ASSERT_TRUE(dialog.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 10000);
}
