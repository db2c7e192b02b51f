// The file and folder choices of the shell's dialogs, through one replaceable object so that a
// test can answer in the user's place. The default one runs the platform's file dialogs.
#ifndef QARN_APP_SHELL_FILE_CHOOSER_H
#define QARN_APP_SHELL_FILE_CHOOSER_H

#include <QString>

class QWidget;

namespace qarn::app {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Empty when nothing was chosen.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter);
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& folder);
};

// The chooser in use; replaceFileChooser(nullptr) puts the default back. The caller keeps
// ownership.
FileChooser& fileChooser();
void replaceFileChooser(FileChooser* replacement);

}  // namespace qarn::app

#endif
