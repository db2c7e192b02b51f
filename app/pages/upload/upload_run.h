// One upload run: the page files of a list of records sent one after the other to one FTP,
// HTTP or SMB target through the network client, until the first failure or a stop.
#ifndef QARN_PAGES_UPLOAD_RUN_H
#define QARN_PAGES_UPLOAD_RUN_H

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"

enum class UploadTarget { Ftp, Http, Samba };

struct UploadOutcome {
    // The last file's result code; 1 when nothing was tried; 0 when a stop ended the run,
    // including a transfer the stop cancelled.
    int ret = 1;
    int successCount = 0;
    int failedCount = 0;  // the records not sent: the failed one and those after it
};

class UploadRun {
public:
    UploadRun(UploadTarget target, std::vector<LumoThumbItemInfo> records, QByteArray baseUrl);

    // Before each file the progress hears how many are done. Runs on the caller's thread.
    UploadOutcome run(const std::function<void(int)>& progress);

    // May be called from any thread: the run ends before its next file, and an FTP or HTTP
    // transfer under way is cancelled.
    void requestStop() { stop_.store(true); }
    bool stopRequested() const { return stop_.load(); }

    // The URL the file of a record goes to.
    QByteArray fileUrl(const LumoThumbItemInfo& record) const;

    // The network client's progress callback: non-zero, cancelling the transfer, once a stop
    // has been asked for.
    static int transferProgress(int64_t total, int64_t done, void* run);

private:
    unsigned sendOne(const LumoThumbItemInfo& record);

    UploadTarget target_;
    std::vector<LumoThumbItemInfo> records_;
    QByteArray baseUrl_;
    std::atomic<bool> stop_{false};
};

#endif
