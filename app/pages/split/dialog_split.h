// The progress dialog of the two split commands: each page cut into two halves on the worker,
// each page whose halves were both written reported by fresh; the pages that could not be split
// are named in the box at the end.
#ifndef QARN_PAGES_DIALOG_SPLIT_H
#define QARN_PAGES_DIALOG_SPLIT_H

#include <QString>
#include <mutex>
#include <vector>

#include "host/lumo_page_host.h"
#include "host/shown_progress_dialog.h"
#include "pagelist/lumo_thumb_item_info.h"

class Dialog_Split : public LumoShownProgressDialog {
    Q_OBJECT
public:
    // direction true: left and right halves; false: top and bottom halves.
    Dialog_Split(bool direction, const std::vector<LumoThumbItemInfo>& pages, LumoPageHost* host,
                 QWidget* parent = nullptr);
    ~Dialog_Split() override;

    // The pages not split in the run so far (for the box and the caller).
    std::vector<LumoThumbItemInfo> failedPages() const;

signals:
    // Emitted on the worker once both halves of a page are in the cache.
    void fresh(QString fileName, int imgIndex, QString fileName1, QString fileName2);

protected:
    int run() override;
    QString outcomeText(int ret) const override;

private:
    const bool direction_;
    const std::vector<LumoThumbItemInfo> pages_;
    LumoPageHost* const host_;
    mutable std::mutex mutex_;
    int done_ = 0;
    std::vector<LumoThumbItemInfo> failed_;
};

// "name (page k)" lines of the pages, for the end-of-run boxes.
QString describePages(const std::vector<LumoThumbItemInfo>& pages);

#endif
