/*
 * Sends the files of the records in order to one target and counts how far it got. For each file
 * run() checks the stop flag, reports progress and lets sendOne() build the URL and call the
 * matching client function. The stop flag is the one member meant to change during a run, and it
 * is atomic because another thread sets it.
 */
#include "upload/upload_run.h"

#include <utility>

#include "QarnBase.h"
#include "QarnVersion.h"
#include "host/pages_log.h"
#include "upload/upload_urls.h"

UploadRun::UploadRun(UploadTarget target, std::vector<LumoThumbItemInfo> records,
                     QByteArray baseUrl)
    : target_(target), records_(std::move(records)), baseUrl_(std::move(baseUrl)) {}

// FTP and SMB append the encoded file name directly, so baseUrl_ must end in "/" for them.
QByteArray UploadRun::fileUrl(const LumoThumbItemInfo& record) const {
    const QString name = uploadFileNamePart(record.fileName);
    switch (target_) {
        case UploadTarget::Ftp:
            return baseUrl_ + percentEncodeGbk(name);
        case UploadTarget::Http:
            return baseUrl_;
        case UploadTarget::Samba:
            return baseUrl_ + percentEncodeComponent(name);
    }
    return baseUrl_;
}

// The void pointer must be the UploadRun that sendOne() passes as this.
int UploadRun::transferProgress(int64_t, int64_t, void* run) {
    return static_cast<UploadRun*>(run)->stopRequested() ? 1 : 0;
}

unsigned UploadRun::sendOne(const LumoThumbItemInfo& record) {
    const std::string url = fileUrl(record).toStdString();
    const std::string local = toLocal8BitString(record.fileName);
    switch (target_) {
        case UploadTarget::Ftp:
            return LumoVersion_FtpUpload(url.c_str(), local.c_str(), &UploadRun::transferProgress,
                                         this);
        case UploadTarget::Http:
            return LumoVersion_HttpUpload(url.c_str(), local.c_str(), &UploadRun::transferProgress,
                                          this);
        case UploadTarget::Samba:
            return LumoVersion_SambaUpload(url.c_str(), local.c_str());
    }
    // Reached only with a target outside the enum; non-zero makes run() treat it as a failure.
    return 1;
}

UploadOutcome UploadRun::run(const std::function<void(int)>& progress) {
    // Indexed by target_, so the order must follow UploadTarget.
    static const char* const failedLines[] = {"UploadFtp failed: %u", "UploadHttp failed: %u",
                                              "UploadSamba failed: %u"};
    UploadOutcome outcome;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (stop_.load()) break;
        // Three files report 0, 1 and 2; the full count is not reported.
        if (progress) progress(int(i));
        const unsigned code = sendOne(records_[i]);
        // Both conditions matter: a file that finished despite a stop still counts as sent, and
        // the check at the top of the loop then ends the run.
        if (code != 0 && stop_.load()) {
            // The transfer was cancelled by the stop: the run was ended, nothing failed.
            InfoLog(pagesLogHandle(), "upload stopped at file %zu of %zu", i + 1, records_.size());
            outcome.ret = 0;
            break;
        }
        outcome.ret = int(code);
        if (code != 0) {
            ErrorLog(pagesLogHandle(), failedLines[int(target_)], code);
            break;
        }
        ++outcome.successCount;
    }
    outcome.failedCount = int(records_.size()) - outcome.successCount;
    return outcome;
}
