// The progress dialog of the blank-page removal: each page examined on the worker, each blank
// one reported by fresh so that the caller removes it at once.
#ifndef QARN_PAGES_DIALOG_DISCARD_BLANK_H
#define QARN_PAGES_DIALOG_DISCARD_BLANK_H

#include <QString>
#include <atomic>
#include <vector>

#include "host/shown_progress_dialog.h"
#include "pagelist/lumo_thumb_item_info.h"

class Dialog_DiscardBlank : public LumoShownProgressDialog {
    Q_OBJECT
public:
    Dialog_DiscardBlank(const std::vector<LumoThumbItemInfo>& pages, QWidget* parent = nullptr);
    ~Dialog_DiscardBlank() override;

signals:
    // One blank page, emitted on the worker.
    void fresh(QString fileName, int imgIndex);

protected:
    int run() override;
    QString outcomeText(int ret) const override;

private:
    const std::vector<LumoThumbItemInfo> pages_;
    std::atomic<int> done_{0};
    std::atomic<int> blank_{0};
};

#endif
