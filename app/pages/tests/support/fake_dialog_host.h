// The host the page dialogs call back into, for the tests: settings in memory, and the end of
// the full-screen view released the way the application does it, once back in the event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <string>

#include "dialogs/page_dialog_host.h"

namespace pages_test {

class FakeDialogHost : public PageDialogHost {
public:
    std::map<std::string, int> settings;
    int saves = 0;
    int fullScreenEnds = 0;
    QPointer<QObject> fullScreen;

    void showAfterFullScreen() override {
        ++fullScreenEnds;
        if (fullScreen) fullScreen->deleteLater();
    }
    int getSettingInt(const char* section, const char* key, int defaultValue) override {
        const auto found = settings.find(name(section, key));
        return found == settings.end() ? defaultValue : found->second;
    }
    bool saveSettingInt(const char* section, const char* key, int value) override {
        ++saves;
        settings[name(section, key)] = value;
        return true;
    }
    static std::string name(const char* section, const char* key) {
        return std::string(section) + "/" + key;
    }
};

}  // namespace pages_test
