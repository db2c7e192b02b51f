#include "support/dialog_driver.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace qarn::app::test {

struct DialogDriver::State {
    QTimer timer;
    bool acted = false;
};

DialogDriver::DialogDriver(const QString& objectName, std::function<void(QWidget*)> act)
    : state_(new State) {
    QObject::connect(&state_->timer, &QTimer::timeout, [s = state_, objectName, act] {
        if (s->acted) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != objectName || !w->isVisible()) continue;
            // Marked and stopped before act runs: act may spin an event loop of its own, and a
            // further tick there would call it a second time.
            s->acted = true;
            s->timer.stop();
            act(w);
            return;
        }
    });
    state_->timer.start(20);
}

DialogDriver::~DialogDriver() { delete state_; }

bool DialogDriver::acted() const { return state_->acted; }

ScriptedFileChooser::ScriptedFileChooser() { replaceFileChooser(this); }

ScriptedFileChooser::~ScriptedFileChooser() { replaceFileChooser(nullptr); }

QString ScriptedFileChooser::saveFileName(QWidget*, const QString&, const QString&,
                                          const QString&) {
    ++asked;
    return file;
}

QString ScriptedFileChooser::existingDirectory(QWidget*, const QString&, const QString&) {
    ++asked;
    return folder;
}

RecordingOpener::RecordingOpener() { replaceDesktopOpener(this); }

RecordingOpener::~RecordingOpener() { replaceDesktopOpener(nullptr); }

bool RecordingOpener::openUrl(const QUrl& url) {
    opened << url;
    return true;
}

}  // namespace qarn::app::test
