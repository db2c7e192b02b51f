// Saves a picture of the export dialog over a folder of three pages, with a typed page range:
// build/artifacts/app/export_dialog.png (run on a display, under xvfb-run).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <cstdlib>

#include "export/dialog_export.h"
#include "saveas/my_file_dialog.h"
#include "support/page_files.h"

using namespace pages_test;

TEST(Screenshot, ExportDialog) {
    TempDir dir;
    for (const char* n : {"page1.jpg", "page2.jpg", "page3.jpg"}) writeJpeg(dir.file(n), 60, 40);
    Dialog_Export dialog(3, {0});
    dialog.fileDialog()->setDirectory(dir.path());
    dialog.findChild<QRadioButton*>("radio_nominatedPages")->click();
    dialog.findChild<QLineEdit*>("lineEdit_nominatePages")->setText("1,3");
    dialog.fileDialog()->findChild<QLineEdit*>("fileNameEdit")->setText("scan.jpg");
    dialog.show();
    waitFor([] { return false; }, 1500);
    const char* artifacts = std::getenv("QARN_ARTIFACTS");
    ASSERT_TRUE(artifacts);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    const QString file = QString::fromUtf8(artifacts) + "/export_dialog.png";
    ASSERT_TRUE(dialog.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 10000);
}
