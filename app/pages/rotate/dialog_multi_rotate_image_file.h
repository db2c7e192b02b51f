// The progress dialog that turns page files on the worker, by a fixed turn or, in automatic
// mode, upright by each page's text direction; every rewritten file is reported by
// refreshImageFile on the GUI thread.
#ifndef QARN_PAGES_DIALOG_MULTI_ROTATE_IMAGE_FILE_H
#define QARN_PAGES_DIALOG_MULTI_ROTATE_IMAGE_FILE_H

#include <QString>
#include <atomic>
#include <vector>

#include "host/lumo_page_host.h"
#include "host/shown_progress_dialog.h"
#include "pagelist/lumo_thumb_item_info.h"

class Dialog_MultiRotateImageFile : public LumoShownProgressDialog {
    Q_OBJECT
public:
    // rotation as Dialog_MultiRotate gives it; unused in automatic mode.
    Dialog_MultiRotateImageFile(const std::vector<LumoThumbItemInfo>& pages, int rotation,
                                bool automatic, LumoPageHost* host, QWidget* parent = nullptr);
    ~Dialog_MultiRotateImageFile() override;

signals:
    void refreshImageFile(QString fileName, int imgIndex);
    void updateImageFile(QString fileName, int imgIndex);

public slots:
    void on_updateImageFile(QString fileName, int imgIndex);

protected:
    int run() override;
    QString outcomeText(int ret) const override;

private:
    const std::vector<LumoThumbItemInfo> pages_;
    const int rotation_;
    const bool automatic_;
    LumoPageHost* const host_;
    std::atomic<int> done_{0};
    std::atomic<int> failedAt_{-1};
};

#endif
