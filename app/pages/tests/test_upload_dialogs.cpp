// The FTP, HTTP and SMB upload dialogs driven like a user: fields from and to the settings (never
// the password), the checks before a run, the test button's limit and the result box.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "support/fake_host.h"
#include "support/recorded_prompts.h"
#include "support/upload_peers.h"
#include "upload/dialog_ftp_upload.h"
#include "upload/dialog_http_upload.h"
#include "upload/dialog_samba_upload.h"
#include "upload/upload_progress_dialog.h"
#include "upload/upload_urls.h"

using namespace pages_test;
using qarn::pages::PageAsk;

namespace {

// Keeps the order of the files, which is the order of the upload. The files aren't opened or
// looked for, so tests that end before a transfer can name paths that don't exist.
std::vector<LumoThumbItemInfo> records(const QStringList& files) {
    std::vector<LumoThumbItemInfo> out;
    for (const QString& f : files) {
        LumoThumbItemInfo info;
        info.fileName = f;
        info.pageCount = 1;
        out.push_back(info);
    }
    return out;
}

// Returns the path so that a file can be created right inside a list of names.
QString writeBytes(const QString& path, int size) {
    writeAll(path, QByteArray(size, 'x'));
    return path;
}

// Fields are found by object name, so renaming one in a dialog breaks the tests that use it:
// findChild gives null for an unknown name. setText replaces the whole text and doesn't emit
// textEdited, as real typing would.
void type(QDialog& d, const char* field, const QString& text) {
    d.findChild<QLineEdit*>(field)->setText(text);
}

// The button's handler runs inside click(), so the tests look at the boxes and settings directly
// afterwards. A disabled button ignores the call.
void click(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }

// The outcome lists the return value, the successes and the failures. A nonzero return value means
// failure and shows the reason; zero with files left over means the run was stopped; zero with
// none left is success. The totals are sums, as in 1 + 3 = 4 processed.
TEST(UploadOutcomeText, FollowsTheThreeCases) {
    EXPECT_EQ(uploadOutcomeText({0, 3, 0}, ""),
              "All files uploaded successfully!\n\nTotal: 3 files");
    EXPECT_EQ(uploadOutcomeText({1, 1, 3}, "Failed"),
              "Upload failed\n\nReason: Failed\nProcessed: 4 files\nSuccess: 1\nFailed: 3");
    EXPECT_EQ(uploadOutcomeText({0, 2, 2}, ""),
              "Upload was terminated\n\nTotal: 4\nSuccess: 2\nFailed: 2");
}

TEST(FtpUploadDialog, ARunWithTheSecondFileMissingEndsInTheFailureBox) {
    NetRegistry registry;
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("me", "pw"));
    RecordedPrompts prompts;
    FakeHost host;
    TempDir files;
    // 2.jpg is only named, never written. Files 3 and 4 do exist, so their absence on the server
    // shows that the run ended at the gap: one success, and the missing file plus two untried ones
    // make three failures.
    const QStringList list = {writeBytes(files.file("1.jpg"), 100), files.file("2.jpg"),
                              writeBytes(files.file("3.jpg"), 100),
                              writeBytes(files.file("4.jpg"), 100)};
    Dialog_ftpUpload dialog(records(list), &host);
    type(dialog, "lineEdit_ip", "127.0.0.1");
    type(dialog, "lineEdit_port", QString::number(ftp.port()));
    type(dialog, "lineEdit_directory", "up");
    type(dialog, "lineEdit_user", "me");
    type(dialog, "lineEdit_password", "pw");
    click(dialog, "pushButton_upload");
    // The dialog closes as accepted even though the run failed; the box alone tells the result.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, "Upload Result");
    EXPECT_EQ(prompts.shown[0].text,
              "Upload failed\n\nReason: Failed\nProcessed: 4 files\nSuccess: 1\nFailed: 3");
    EXPECT_EQ(prompts.shown[0].kind, PageAsk::Critical);
    EXPECT_TRUE(QFile::exists(ftp.root() + "/up/1.jpg"));
    EXPECT_FALSE(QFile::exists(ftp.root() + "/up/3.jpg"));
    // Host and port are kept for the next time; the password never.
    EXPECT_EQ(host.value("ftpupload/host"), "127.0.0.1");
    EXPECT_EQ(host.value("ftpupload/port"), QString::number(ftp.port()));
    // The test stores the user itself, to check that a new dialog on the same settings reads it
    // back.
    host.saveCfgValueString("ftpupload", "user", "me");
    Dialog_ftpUpload again(records(list), &host);
    EXPECT_EQ(again.findChild<QLineEdit*>("lineEdit_ip")->text(), "127.0.0.1");
    EXPECT_EQ(again.findChild<QLineEdit*>("lineEdit_user")->text(), "me");
    EXPECT_TRUE(again.findChild<QLineEdit*>("lineEdit_password")->text().isEmpty());
}

TEST(FtpUploadProgress, EscapeStopsTheTransferUnderWayAndTheBoxFollows) {
    NetRegistry registry;
    FtpPeer ftp;
    // 2 MB at 100 kB/s would take 20 s a file.
    ASSERT_TRUE(ftp.start("me", "pw", {}, {}, 100000));
    RecordedPrompts prompts;
    FakeHost host;
    TempDir files;
    const QString big = writeBytes(files.file("big.jpg"), 2000000);
    // Opens the progress dialog directly, without the upload dialog's checks. The URL fields are
    // host, port, directory, user and password, and the empty directory means the server's root.
    Dialog_ftpUploadProgress progress(
        records({big, big}),
        ftpUploadUrl({"127.0.0.1", QString::number(ftp.port()), "", "me", "pw"}), &host);
    progress.show();
    // At the limited rate about 50 kB of the 2 MB can be through after half a second, so Escape
    // meets the first file under way.
    QThread::msleep(500);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&progress, Qt::Key_Escape);
    // The wait allows more time than the check below, so a slow stop shows up as a missed time
    // limit and not only as a list of later failures.
    ASSERT_TRUE(waitFor([&] { return !progress.isBusy(); }, 10000));
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(prompts.shown.size(), 1);
    // The interrupted file and the one never begun both count as failed. The box is a warning, not
    // the critical one of a failed run.
    EXPECT_EQ(prompts.shown[0].text, "Upload was terminated\n\nTotal: 2\nSuccess: 0\nFailed: 2");
    EXPECT_EQ(prompts.shown[0].kind, PageAsk::Warning);
}

TEST(FtpUploadDialog, AnEmptyHostIsRefusedAndNothingIsSaved) {
    RecordedPrompts prompts;
    FakeHost host;
    Dialog_ftpUpload dialog(records({"/nowhere/a.jpg"}), &host);
    // Only the port is filled in. It must not reach the settings, which means the host is checked
    // before anything is stored.
    type(dialog, "lineEdit_port", "21");
    click(dialog, "pushButton_upload");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].kind, PageAsk::Warning);
    EXPECT_EQ(prompts.shown[0].text, "The target upload address cannot be empty.");
    EXPECT_TRUE(host.value("ftpupload/port").isEmpty());
}

TEST(FtpUploadDialog, TheTestButtonOnASilentServerEndsWithinItsLimit) {
    NetRegistry registry;
    SilentListener silent;
    RecordedPrompts prompts;
    FakeHost host;
    // Shortens the test's time limit to one second through the settings; it is stored before the
    // dialog is created.
    host.saveCfgValueString("ftpupload", "testSeconds", "1");
    Dialog_ftpUpload dialog(records({"/nowhere/a.jpg"}), &host);
    type(dialog, "lineEdit_ip", "127.0.0.1");
    type(dialog, "lineEdit_port", QString::number(silent.port()));
    QElapsedTimer timer;
    timer.start();
    click(dialog, "pushButton_test");
    // The limit of one second plus slack for a slow machine.
    EXPECT_LT(timer.elapsed(), 3000);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "Host inaccessible!");
    // The button must be usable again after a failed test, so that the user can correct the fields
    // and retry.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("pushButton_test")->isEnabled());
}

TEST(HttpUploadDialog, AnErrorStatusEndsTheRunWithTheFailureBox) {
    NetRegistry registry;
    HttpPeer http;
    ASSERT_TRUE(http.start());
    // The rule has to be in place before the click, as the request goes out during it.
    http.setRules(R"([{"path": "/upload.php", "status": 500}])");
    RecordedPrompts prompts;
    FakeHost host;
    TempDir files;
    Dialog_httpUpload dialog(records({writeBytes(files.file("a.jpg"), 50)}), &host);
    // With nothing saved yet, the path field starts with this default, which is also the path the
    // rule answers.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_path")->text(), "/upload.php");
    type(dialog, "lineEdit_ip", "127.0.0.1");
    type(dialog, "lineEdit_port", QString::number(http.port()));
    click(dialog, "pushButton_upload");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith("Upload failed\n\nReason: Failed"));
    // One request for the one file: an error status isn't tried again.
    EXPECT_EQ(http.requests().size(), 1u);
    // The host is kept even though the run failed.
    EXPECT_EQ(host.value("httpupload/host"), "127.0.0.1");
}

TEST(SambaUploadDialog, AnEmptyShareIsRefusedBeforeTheRun) {
    RecordedPrompts prompts;
    FakeHost host;
    Dialog_sambaUpload dialog(records({"/nowhere/a.jpg"}), &host);
    type(dialog, "lineEdit_ip", "127.0.0.1");
    // Slashes alone name no share, so this text counts as empty although the field isn't blank.
    type(dialog, "lineEdit_directory", "//");
    click(dialog, "pushButton_upload");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "The shared directory cannot be empty.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refusal comes before the settings are written, so even the valid host isn't kept.
    EXPECT_TRUE(host.value("sambaupload/host").isEmpty());
}

TEST(SambaUploadDialog, UploadsToTheShareAndKeepsAllButThePassword) {
    NetRegistry registry;
    SmbPeer smb;
    ASSERT_TRUE(smb.start("Pa55-word")) << smb.failure().toStdString();
    RecordedPrompts prompts;
    FakeHost host;
    TempDir files;
    // A # would begin the fragment of a URL and cut the name short; the file arrives under its
    // full name only if the character is escaped.
    const QString a = writeBytes(files.file("s#1.jpg"), 3000);
    Dialog_sambaUpload dialog(records({a}), &host);
    // The port is given as part of the host text here, after a colon.
    type(dialog, "lineEdit_ip", "127.0.0.1:" + QString::number(smb.port()));
    type(dialog, "lineEdit_directory", "up");
    type(dialog, "lineEdit_user", smb.user());
    type(dialog, "lineEdit_password", "Pa55-word");
    click(dialog, "pushButton_upload");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "All files uploaded successfully!\n\nTotal: 1 files");
    EXPECT_EQ(prompts.shown[0].kind, PageAsk::Information);
    EXPECT_EQ(readAll(smb.shareFolder("up") + "/s#1.jpg"), readAll(a));
    EXPECT_EQ(host.value("sambaupload/user"), smb.user());
    EXPECT_EQ(host.value("sambaupload/directory"), "up");
    // User and directory are stored, but the password's key stays empty after a successful run
    // too.
    EXPECT_TRUE(host.value("sambaupload/password").isEmpty());
}

}  // namespace
