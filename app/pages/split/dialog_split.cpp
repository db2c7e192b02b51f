/*
 * Splits the pages one after another in run() on the worker and words the result for the closing
 * box. The worker records progress in done_ and failed_ under mutex_, which failedPages() and
 * outcomeText() take to read them. A page that fails does not end the run.
 */
#include "split/dialog_split.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>

#include "split/page_split.h"

QString describePages(const std::vector<LumoThumbItemInfo>& pages) {
    QStringList lines;
    // pageIndex counts from 0, so index 0 is shown as "page 1".
    for (const LumoThumbItemInfo& p : pages)
        lines << QCoreApplication::translate("Dialog_Split", "%1 (page %2)")
                     .arg(QFileInfo(p.fileName).fileName())
                     .arg(p.pageIndex + 1);
    return lines.join('\n');
}

Dialog_Split::Dialog_Split(bool direction, const std::vector<LumoThumbItemInfo>& pages,
                           LumoPageHost* host, QWidget* parent)
    : LumoShownProgressDialog(tr("stop"), parent),
      direction_(direction),
      pages_(pages),
      host_(host) {
    setObjectName("Dialog_Split");
    setWindowTitle(tr("Image Splitting Progress"));
    progressBar()->setRange(0, int(pages_.size()));
    progressBar()->setValue(0);
}

// Called here because run() uses mutex_, pages_ and failed_, which are destroyed right after this
// body.
Dialog_Split::~Dialog_Split() { endWorker(); }

std::vector<LumoThumbItemInfo> Dialog_Split::failedPages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

int Dialog_Split::run() {
    for (size_t i = 0; i < pages_.size(); ++i) {
        // A stop takes effect between pages; a page already begun is finished and counted.
        if (isStopRequested()) break;
        const LumoThumbItemInfo& page = pages_[i];
        SplitHalves halves;
        const bool split = host_ && splitPageFile(page, direction_, *host_, &halves);
        {
            // Both values change under one lock, so done_ minus the failures is a true count at
            // any moment. The lock is released before the signals, as a directly connected slot
            // may call failedPages().
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = int(i + 1);
            if (!split) failed_.push_back(page);
        }
        emit updateProgress(int(i + 1));
        if (split) emit fresh(page.fileName, page.pageIndex, halves.first, halves.second);
    }
    return 0;
}

QString Dialog_Split::outcomeText(int ret) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const int total = int(pages_.size());
    // Stopped after 3 of 5 pages with 1 failure: done_ is 3, split is 2, and the text reads
    // "Stopped: 2 of 5 pages split."
    const int split = done_ - int(failed_.size());
    if (ret != 0) return tr("Splitting failed: %1").arg(host_ ? host_->getResultMessage(ret) : "");
    QString text = done_ < total ? tr("Stopped: %1 of %2 pages split.").arg(split).arg(total)
                                 : tr("%1 of %2 pages split.").arg(split).arg(total);
    if (!failed_.empty())
        text += "\n\n" + tr("These pages could not be split:") + "\n" + describePages(failed_);
    return text;
}
