// The progress dialogs of the uploads, one family: the run sends the page files one after the
// other to one target, Stop cancels the transfer under way, and the result box tells how many
// files went. The three classes differ only in target, title and size.
#ifndef QARN_PAGES_UPLOAD_PROGRESS_DIALOG_H
#define QARN_PAGES_UPLOAD_PROGRESS_DIALOG_H

#include <QByteArray>
#include <vector>

#include "host/lumo_page_host.h"
#include "host/shown_progress_dialog.h"
#include "pagelist/lumo_thumb_item_info.h"
#include "upload/upload_run.h"

class UploadProgressDialog : public LumoShownProgressDialog {
    Q_OBJECT
public:
    ~UploadProgressDialog() override;

    // What the run ended with; valid once the dialog has finished.
    UploadOutcome outcome() const { return outcome_; }

protected:
    UploadProgressDialog(UploadTarget target, const std::vector<LumoThumbItemInfo>& records,
                         const QByteArray& baseUrl, LumoPageHost* host, QWidget* parent);

    int run() override;
    void onStopRequested() override { run_.requestStop(); }
    QString outcomeTitle() const override;
    QString outcomeText(int ret) const override;
    qarn::pages::PageAsk outcomeKind(int ret) const override;

private:
    UploadRun run_;
    LumoPageHost* const host_;
    UploadOutcome outcome_;
};

// The result box's text for an outcome: the failure with its reason, a run that ended early,
// or all files sent.
QString uploadOutcomeText(const UploadOutcome& outcome, const QString& reason);

class Dialog_ftpUploadProgress : public UploadProgressDialog {
    Q_OBJECT
public:
    Dialog_ftpUploadProgress(const std::vector<LumoThumbItemInfo>& records,
                             const QByteArray& baseUrl, LumoPageHost* host,
                             QWidget* parent = nullptr);
};

class Dialog_httpUploadProgress : public UploadProgressDialog {
    Q_OBJECT
public:
    Dialog_httpUploadProgress(const std::vector<LumoThumbItemInfo>& records, const QByteArray& url,
                              LumoPageHost* host, QWidget* parent = nullptr);
};

class Dialog_sambaUploadProgress : public UploadProgressDialog {
    Q_OBJECT
public:
    Dialog_sambaUploadProgress(const std::vector<LumoThumbItemInfo>& records,
                               const QByteArray& baseUrl, LumoPageHost* host,
                               QWidget* parent = nullptr);
};

#endif
