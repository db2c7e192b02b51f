/*
 * Examines the pages one by one on the worker and sums up the result as text. The two atomic
 * counters carry the progress from run to outcomeText.
 */
#include "blank/dialog_discard_blank.h"

#include <QProgressBar>

#include "blank/blank_check.h"

Dialog_DiscardBlank::Dialog_DiscardBlank(const std::vector<LumoThumbItemInfo>& pages,
                                         QWidget* parent)
    : LumoShownProgressDialog(tr("stop"), parent), pages_(pages) {
    setObjectName("Dialog_DiscardBlank");
    setWindowTitle(tr("Auto-delete blank pages progress"));
    progressBar()->setRange(0, int(pages_.size()));
    progressBar()->setValue(0);
}

// Has to happen here: run uses pages_ and the counters, which are gone by the time the base
// destructor runs.
Dialog_DiscardBlank::~Dialog_DiscardBlank() { endWorker(); }

int Dialog_DiscardBlank::run() {
    for (size_t i = 0; i < pages_.size(); ++i) {
        // Checked between pages, so a page already begun is still finished, counted and reported.
        if (isStopRequested()) break;
        const bool blank = isBlankPage(pages_[i]);
        done_.store(int(i + 1));
        if (blank) ++blank_;
        emit updateProgress(int(i + 1));
        if (blank) emit fresh(pages_[i].fileName, pages_[i].pageIndex);
    }
    return 0;
}

QString Dialog_DiscardBlank::outcomeText(int) const {
    const int total = int(pages_.size());
    // A stop that arrives after the last page still gives the text for a complete run.
    if (done_.load() < total)
        return tr("Stopped: %1 of %2 pages examined, %3 blank pages removed.")
            .arg(done_.load())
            .arg(total)
            .arg(blank_.load());
    return tr("%1 pages examined, %2 blank pages removed.").arg(total).arg(blank_.load());
}
