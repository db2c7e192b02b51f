/*
 * Adapts Qt's own file dialog for use as a child widget inside another window. embed() comes
 * first, as it brings in the name field the other methods look up and makes window() mean the
 * embedding window. Highlighting, extension and final path all work through the text of that
 * field.
 */
#include "saveas/my_file_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

MyFileDialog::MyFileDialog(QWidget* parent)
    : QFileDialog(parent, QString(), QString(), QString()) {}

void MyFileDialog::embed() {
    setAcceptMode(QFileDialog::AcceptSave);
    // Changing the flags also hides the widget, so this belongs before the dialog is shown.
    setWindowFlags(windowFlags() & ~(Qt::Window | Qt::Dialog));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, false);
    setSizeGripEnabled(false);
    // The field belongs to Qt's widget-based dialog, hence the lookup after DontUseNativeDialog is
    // set.
    if (QLineEdit* edit = fileNameEdit()) {
        static const QRegularExpression name(R"([^\\/:*?"<>|]+)");
        edit->setValidator(new QRegularExpressionValidator(name, this));
    }
}

void MyFileDialog::setWholeNameFilters(const QStringList& filters) {
    setNameFilters(filters);
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QWidget* outer = window();
    // Measured after the filters are in: a window of 800x600 with a hint of 950x500 becomes
    // 950x600, then is cut to the screen.
    QSize size = outer->size().expandedTo(outer->sizeHint());
    if (const QScreen* screen = outer->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    outer->resize(size);
}

QLineEdit* MyFileDialog::fileNameEdit() const {
    return findChild<QLineEdit*>("fileNameEdit", Qt::FindDirectChildrenOnly);
}

void MyFileDialog::followHighlighted(const QString& path) {
    if (QFileInfo(path).isDir()) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setLabelText(QFileDialog::Accept, QFileDialog::tr("&Open"));
        // With the name empty, chosenEntry() falls back to the selection, which is the folder.
        if (QLineEdit* edit = fileNameEdit()) edit->clear();
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setLabelText(QFileDialog::Accept, QFileDialog::tr("&Save"));
    }
}

void MyFileDialog::completeExtension(const QString& extension) {
    QLineEdit* edit = fileNameEdit();
    if (!edit || edit->text().isEmpty()) return;
    // The extension must bring its own dot. With ".jpg", "scan" becomes "scan.jpg" and "scan.JPG"
    // becomes "scan.JPG.jpg".
    if (!edit->text().endsWith(extension, Qt::CaseSensitive))
        edit->setText(edit->text() + extension);
}

QString MyFileDialog::chosenEntry() const {
    const QLineEdit* edit = fileNameEdit();
    if (edit && !edit->text().isEmpty()) {
        const QString typed = edit->text();
        if (typed.startsWith('/')) return typed;
        return directory().absolutePath() + "/" + typed;
    }
    const QStringList selected = selectedFiles();
    return selected.isEmpty() ? directory().absolutePath() : selected.first();
}

// The base accept() is not called, so the widget stays open for another press.
void MyFileDialog::accept() { emit accepted(); }
