/*
 * Connects an UploadRun to the shared progress dialog: run() does the transfers and keeps their
 * outcome, and the outcome methods turn it into the title, text and kind of the result box.
 * Progress leaves run() as a signal, and a stop request reaches the run through its atomic flag.
 * The subclasses only choose the target and set name, title and size.
 */
#include "upload/upload_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Translations are looked up under this context, also by the free function below; changing the
// string loses them.
const char kContext[] = "UploadProgressDialog";
}

// Chooses by ret first and by the leftover count second, so a failure is never shown as a mere
// stop. Of 5 records with the third failing, it reports 3 failed and 2 successful.
QString uploadOutcomeText(const UploadOutcome& o, const QString& reason) {
    const int total = o.successCount + o.failedCount;
    if (o.ret != 0)
        return QCoreApplication::translate(
                   kContext,
                   "Upload failed\n\nReason: %1\nProcessed: %2 files\nSuccess: %3\n"
                   "Failed: %4")
            .arg(reason)
            .arg(total)
            .arg(o.successCount)
            .arg(o.failedCount);
    // Here ret is 0 but files are left: 5 records stopped after 2 give total 5, success 2, failed
    // 3.
    if (o.failedCount != 0)
        return QCoreApplication::translate(kContext,
                                           "Upload was terminated\n\nTotal: %1\nSuccess: %2\n"
                                           "Failed: %3")
            .arg(total)
            .arg(o.successCount)
            .arg(o.failedCount);
    return QCoreApplication::translate(kContext,
                                       "All files uploaded successfully!\n\nTotal: %1 files")
        .arg(total);
}

UploadProgressDialog::UploadProgressDialog(UploadTarget target,
                                           const std::vector<LumoThumbItemInfo>& records,
                                           const QByteArray& baseUrl, LumoPageHost* host,
                                           QWidget* parent)
    : LumoShownProgressDialog(QCoreApplication::translate(kContext, "Stop"), parent),
      run_(target, records, baseUrl),
      host_(host) {
    stopButton()->setObjectName("pushButton_stop");
    // The bar counts files, not bytes. An empty list gives the range 0 to 0, which Qt shows as a
    // busy bar.
    progressBar()->setRange(0, int(records.size()));
    progressBar()->setValue(0);
    // Until the run delivers its own outcome, every record counts as not sent.
    outcome_.failedCount = int(records.size());
}

// endWorker() is called here, while run_, outcome_ and the run() override still exist; the base
// destructor runs only after they are gone.
UploadProgressDialog::~UploadProgressDialog() { endWorker(); }

int UploadProgressDialog::run() {
    // The counts are read on the GUI thread only after the queued finish has arrived.
    outcome_ = run_.run([this](int done) { emit updateProgress(done); });
    return outcome_.ret;
}

QString UploadProgressDialog::outcomeTitle() const {
    return QCoreApplication::translate(kContext, "Upload Result");
}

// The ret passed in replaces the stored one in a copy, so the chosen text and the reason speak of
// the same code. Without a host the reason stays empty.
QString UploadProgressDialog::outcomeText(int ret) const {
    UploadOutcome o = outcome_;
    o.ret = ret;
    return uploadOutcomeText(o, host_ ? host_->getResultMessage(ret) : QString());
}

// A failure is critical, files left after a stop a warning.
qarn::pages::PageAsk UploadProgressDialog::outcomeKind(int ret) const {
    if (ret != 0) return qarn::pages::PageAsk::Critical;
    return outcome_.failedCount != 0 ? qarn::pages::PageAsk::Warning
                                     : qarn::pages::PageAsk::Information;
}

Dialog_ftpUploadProgress::Dialog_ftpUploadProgress(const std::vector<LumoThumbItemInfo>& records,
                                                   const QByteArray& baseUrl, LumoPageHost* host,
                                                   QWidget* parent)
    : UploadProgressDialog(UploadTarget::Ftp, records, baseUrl, host, parent) {
    setObjectName("Dialog_ftpUploadProgress");
    setWindowTitle(tr("Ftp upload progress"));
    resize(419, 113);
}

// The URL is complete here, while the FTP and Samba dialogs take a base to which each file name is
// appended.
Dialog_httpUploadProgress::Dialog_httpUploadProgress(const std::vector<LumoThumbItemInfo>& records,
                                                     const QByteArray& url, LumoPageHost* host,
                                                     QWidget* parent)
    : UploadProgressDialog(UploadTarget::Http, records, url, host, parent) {
    setObjectName("Dialog_httpUploadProgress");
    setWindowTitle(tr("Http upload progress"));
    resize(377, 85);
}

// Stop takes effect only between files for this target, because the SMB upload is called without a
// progress callback.
Dialog_sambaUploadProgress::Dialog_sambaUploadProgress(
    const std::vector<LumoThumbItemInfo>& records, const QByteArray& baseUrl, LumoPageHost* host,
    QWidget* parent)
    : UploadProgressDialog(UploadTarget::Samba, records, baseUrl, host, parent) {
    setObjectName("Dialog_sambaUploadProgress");
    setWindowTitle(tr("Samba upload progress"));
    resize(426, 97);
}
