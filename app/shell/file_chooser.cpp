/*
 * Routes the shell's file and folder questions to the chooser in use, which is the default one
 * with Qt's own dialogs until another is set.
 */
#include "file_chooser.h"

#include <QFileDialog>

namespace qarn::app {

namespace {

FileChooser g_defaultChooser;
FileChooser* g_currentChooser = &g_defaultChooser;

}  // namespace

QString FileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                  const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString FileChooser::existingDirectory(QWidget* parent, const QString& caption,
                                       const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

FileChooser& fileChooser() { return *g_currentChooser; }

void replaceFileChooser(FileChooser* replacement) {
    // Only the pointer is kept, so a replacement must stay alive until nullptr or another chooser
    // is set.
    g_currentChooser = replacement ? replacement : &g_defaultChooser;
}

}  // namespace qarn::app
