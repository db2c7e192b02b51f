// Saves the result box of an upload run as build/artifacts/app/upload_result.png (run under
// xvfb-run): a run of two page files that are gone ends in the failure box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "support/fake_host.h"
#include "upload/upload_progress_dialog.h"

using namespace pages_test;

namespace {

TEST(UploadResultScreenshot, SavesTheResultBox) {
    const QString folder = qEnvironmentVariable("QARN_ARTIFACTS");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    const QString file = folder + "/upload_result.png";
    QFile::remove(file);
    FakeHost host;
    TempDir dir;
    std::vector<LumoThumbItemInfo> records(2);
    records[0].fileName = dir.file("page 1.jpg");
    records[1].fileName = dir.file("page 2.jpg");
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        saved = box->grab().save(file, "PNG");
        box->accept();
    });
    poll.start(200);
    Dialog_ftpUploadProgress progress(records, "ftp://127.0.0.1:21/scans/", &host);
    progress.exec();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
