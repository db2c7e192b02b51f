// The non-native file dialog the save-as and export dialogs embed as a child widget. Its accept
// only reports the press (accepted()); the embedding dialog checks the name, enters folders,
// asks before overwriting and closes itself.
#ifndef QARN_APP_PAGES_MY_FILE_DIALOG_H
#define QARN_APP_PAGES_MY_FILE_DIALOG_H

#include <QFileDialog>

class QLineEdit;

class MyFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit MyFileDialog(QWidget* parent = nullptr);

    // Lays the dialog out as a plain child in save mode: window bits cleared, Qt's own dialog,
    // not read-only, no size grip, a file-name field that refuses the characters a file name
    // cannot hold.
    void embed();
    // Sets the name filters with the type box as wide as the longest, and grows the embedding
    // window as far as that needs within its screen.
    void setWholeNameFilters(const QStringList& filters);
    // The dialog's own file-name field (the direct child "fileNameEdit"), or null.
    QLineEdit* fileNameEdit() const;
    // Follows the highlighted entry: a folder turns the accept button into Open and empties
    // the name, anything else turns it back into Save.
    void followHighlighted(const QString& path);
    // The typed name, completed with the extension when it does not end with it (compared
    // with regard to case).
    void completeExtension(const QString& extension);
    // The entry the accept button confirms: the typed name in the shown folder, else the first
    // selected file (the shown folder itself when nothing is selected).
    QString chosenEntry() const;

public slots:
    void accept() override;
};

#endif
