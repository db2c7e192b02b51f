// A stand-in for the application behind the page dialogs: cache names in a folder of its own,
// a settings store in memory and the result texts of the codes the tests meet.
#pragma once

#include <QMap>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "host/lumo_page_host.h"
#include "support/page_files.h"

namespace pages_test {

class FakeHost : public LumoPageHost {
public:
    QString getCacheFileName(LumoImage image) override;
    QString getCfgValueString(const char* section, const char* key,
                              const QString& defaultValue) override;
    int getCfgValueInt(const char* section, const char* key, int defaultValue) override;
    bool saveCfgValueString(const char* section, const char* key, const QString& value) override;
    QString getResultMessage(int code) override;

    QString cacheFolder() const { return cache_.path(); }
    // The names handed out so far.
    int namesGiven() const { return names_.load(); }
    // From the given call on (1 for the first), names point into a folder that does not exist.
    void failNamesFrom(int call) { failFrom_.store(call); }
    QString value(const QString& sectionKey) const;
    // The given call (1 for the first) waits until openGate(); gateReached() tells it is there.
    void gateAt(int call) { gateAt_.store(call); }
    bool gateReached() const { return gateReached_.load(); }
    void openGate();

private:
    TempDir cache_;
    std::atomic<int> names_{0};
    std::atomic<int> failFrom_{0};
    std::atomic<int> gateAt_{0};
    std::atomic<bool> gateReached_{false};
    bool gateOpen_ = false;
    std::condition_variable gateCv_;
    mutable std::mutex mutex_;
    QMap<QString, QString> values_;
};

}  // namespace pages_test
