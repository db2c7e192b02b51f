/*
 * Turns a list of page files one after another on a worker and reports progress and rewritten
 * files by signals. run() does the work through rotatePageFile and stops at the first failure or
 * at a stop request. It leaves its position in the atomics done_ and failedAt_, from which
 * outcomeText builds the closing message.
 */
#include "rotate/dialog_multi_rotate_image_file.h"

#include <QFileInfo>
#include <QProgressBar>

#include "rotate/page_rotate.h"

Dialog_MultiRotateImageFile::Dialog_MultiRotateImageFile(
    const std::vector<LumoThumbItemInfo>& pages, int rotation, bool automatic, LumoPageHost* host,
    QWidget* parent)
    : LumoShownProgressDialog(tr("Stop batch rotate"), parent),
      pages_(pages),
      rotation_(rotation),
      automatic_(automatic),
      host_(host) {
    setObjectName("Dialog_MultiRotateImageFile");
    setWindowTitle(tr("Batch rotate progress"));
    progressBar()->setRange(0, int(pages_.size()));
    progressBar()->setValue(0);
    // run() emits updateImageFile on the worker; the queued connection carries it over to the
    // dialog's thread, where the slot passes it on as refreshImageFile.
    connect(this, &Dialog_MultiRotateImageFile::updateImageFile, this,
            &Dialog_MultiRotateImageFile::on_updateImageFile, Qt::QueuedConnection);
}

// Called here, while pages_ and the counters still exist, because run() uses them.
Dialog_MultiRotateImageFile::~Dialog_MultiRotateImageFile() { endWorker(); }

void Dialog_MultiRotateImageFile::on_updateImageFile(QString fileName, int imgIndex) {
    emit refreshImageFile(fileName, imgIndex);
}

int Dialog_MultiRotateImageFile::run() {
    // One engine for the whole run: starting one per page costs seconds each.
    LumoOCRMgr manager = nullptr;
    // If no engine can be created the run goes on with a null manager; detectTextTurn then answers
    // no turn and the files stay untouched.
    if (automatic_ && LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &manager) != 0)
        manager = nullptr;
    int ret = pages_.empty() ? 1 : 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        // Checked only between pages, so a file already begun is finished first. ret stays 0 after
        // a stop, and outcomeText recognises the stop by done_ being below the total.
        if (isStopRequested()) break;
        emit updateProgress(int(i));
        const RotateOutcome out = rotatePageFile(pages_[i], rotation_, automatic_, manager);
        ret = int(out.code);
        if (out.written) emit updateImageFile(pages_[i].fileName, pages_[i].pageIndex);
        if (ret != 0) {
            failedAt_.store(int(i));
            break;
        }
        // Pages that needed no turn are counted too, since they also return code 0.
        done_.store(int(i + 1));
    }
    if (manager) LumoImgProc_DestroyOCRMgr(manager);
    return ret;
}

QString Dialog_MultiRotateImageFile::outcomeText(int ret) const {
    const int total = int(pages_.size());
    const int failedAt = failedAt_.load();
    // failedAt_ is a zero-based index and -1 means no page failed. If the third of five pages
    // fails it holds 2, and the text says page 3 of 5.
    if (ret != 0 && failedAt >= 0)
        return tr("Multi-stream rotation operation failed: ") +
               (host_ ? host_->getResultMessage(ret) : QString::number(ret)) + "\n" +
               tr("%1 (page %2 of %3)")
                   .arg(QFileInfo(pages_[size_t(failedAt)].fileName).fileName())
                   .arg(failedAt + 1)
                   .arg(total);
    if (ret != 0 && total > 0)
        return tr("Multi-stream rotation operation failed: ") +
               (host_ ? host_->getResultMessage(ret) : QString::number(ret));
    if (done_.load() < total)
        return tr("Stopped: %1 of %2 pages done.").arg(done_.load()).arg(total);
    return tr("Operation successful");
}
