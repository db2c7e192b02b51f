// Drives the shell's own modal dialogs in the user's place: the first visible top-level widget
// with the object name gets the action once, from the event loop the dialog runs.
#ifndef QARN_APP_SHELL_TESTS_DIALOG_DRIVER_H
#define QARN_APP_SHELL_TESTS_DIALOG_DRIVER_H

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

#include "desktop_opener.h"
#include "file_chooser.h"

class QWidget;

namespace qarn::app::test {

// Runs act(dialog) once, as soon as a visible top-level widget named objectName exists. The
// driver must outlive the dialog's run; it stops looking when it is destroyed.
class DialogDriver {
public:
    DialogDriver(const QString& objectName, std::function<void(QWidget*)> act);
    ~DialogDriver();
    bool acted() const;

private:
    struct State;
    State* state_;
};

// Answers every file and folder choice with the texts given (empty: cancelled), and records
// the captions asked.
class ScriptedFileChooser : public FileChooser {
public:
    ScriptedFileChooser();
    ~ScriptedFileChooser() override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption,
                              const QString& folder) override;
    QString file;
    QString folder;
    int asked = 0;
};

// Records what the shell hands to the desktop instead of opening it.
class RecordingOpener : public DesktopOpener {
public:
    RecordingOpener();
    ~RecordingOpener() override;
    bool openUrl(const QUrl& url) override;
    QList<QUrl> opened;
};

}  // namespace qarn::app::test

#endif
