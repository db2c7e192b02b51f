/*
 * Answers the host calls from memory and a temporary folder, and lets a test hold or spoil a
 * chosen getCacheFileName() call. Calls are numbered from 1 by names_, and gateAt_ and failFrom_
 * are compared with that number, so their initial 0 means off. mutex_ guards the settings and the
 * gate.
 */
#include "support/fake_host.h"

#include <QUuid>

namespace pages_test {

QString FakeHost::getCacheFileName(LumoImage image) {
    const int call = ++names_;
    if (call == gateAt_.load()) {
        std::unique_lock<std::mutex> lock(mutex_);
        gateReached_.store(true);
        // Waiting releases mutex_, so openGate() and the settings calls can still get in. If the
        // gate is already open, the call passes straight through.
        gateCv_.wait(lock, [&] { return gateOpen_; });
    }
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         (info.type == LUMO_IMAGE_BINARY ? ".bmp" : ".jpg");
    const int failFrom = failFrom_.load();
    // The name is valid but its folder is missing, so the save fails. With failNamesFrom(2), a
    // page's first half is written and its second is not.
    if (failFrom > 0 && call >= failFrom) return cache_.path() + "/missing-folder/" + name;
    return cache_.file(name);
}

QString FakeHost::getCfgValueString(const char* section, const char* key,
                                    const QString& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.value(QString(section) + "/" + key, defaultValue);
}

int FakeHost::getCfgValueInt(const char* section, const char* key, int defaultValue) {
    bool ok = false;
    // No lock is taken here: getCfgValueString() takes mutex_, which cannot be locked twice by one
    // thread.
    const int v = getCfgValueString(section, key, QString()).toInt(&ok);
    return ok ? v : defaultValue;
}

bool FakeHost::saveCfgValueString(const char* section, const char* key, const QString& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[QString(section) + "/" + key] = value;
    return true;
}

QString FakeHost::getResultMessage(int code) {
    switch (code) {
        case 2:
            return QStringLiteral("Insufficient memory");
        case 9:
            return QStringLiteral("File does not exist");
        default:
            return QStringLiteral("Failed");
    }
}

void FakeHost::openGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    gateOpen_ = true;
    gateCv_.notify_all();
}

QString FakeHost::value(const QString& sectionKey) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.value(sectionKey);
}

}  // namespace pages_test
