// The host the page dialogs call back into, for the tests: the end of the full-screen view,
// released the way the application does it, once back in the event loop.
#pragma once

#include <QObject>
#include <QPointer>

#include "dialogs/page_dialog_host.h"

namespace pages_test {

class FakeDialogHost : public PageDialogHost {
public:
    int fullScreenEnds = 0;
    QPointer<QObject> fullScreen;

    void showAfterFullScreen() override {
        ++fullScreenEnds;
        if (fullScreen) fullScreen->deleteLater();
    }
};

}  // namespace pages_test
