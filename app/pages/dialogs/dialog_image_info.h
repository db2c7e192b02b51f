// The image information dialog: the properties of a page in two groups, "File" and "Image", one
// row per property with its name and value, as the caller hands them over.
#ifndef QARN_PAGES_DIALOG_IMAGE_INFO_H
#define QARN_PAGES_DIALOG_IMAGE_INFO_H

#include <QDialog>
#include <QStringList>

class QTreeWidget;

class Dialog_ImageInfo : public QDialog {
    Q_OBJECT
public:
    Dialog_ImageInfo(const QStringList& fileKeys, const QStringList& fileValues,
                     const QStringList& imageKeys, const QStringList& imageValues,
                     QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }

    // The values made exactly as long as the keys: cut after the last key, or extended with
    // "None".
    static QStringList padValues(const QStringList& keys, const QStringList& values);

private:
    void addGroup(const QString& title, const QStringList& keys, const QStringList& values);

    QStringList fileKeys_, fileValues_, imageKeys_, imageValues_;
    QTreeWidget* tree_ = nullptr;
};

#endif
