// The cache folder of scanned pages: how much it holds, emptying it, and the folder later scans
// use. Everything shown and cleared refers to the folder the dialog opened with; a folder chosen
// with the browse button only becomes the setting on "ok".
#ifndef QARN_APP_SHELL_DIALOG_CLR_CACHE_H
#define QARN_APP_SHELL_DIALOG_CLR_CACHE_H

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;

namespace qarn::app {

class Dialog_ClrCache : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_ClrCache(QWidget* parent = nullptr);

    // Sum of the sizes, and number, of the ordinary files in the folder and its subfolders
    // (hidden entries are left out).
    static std::uint64_t getDirSize(const QString& folder);
    static std::uint64_t getDirFileCount(const QString& folder);
    void updateCacheInfo(const QString& folder);

    // The scan runs' folders the clear removes: 32 lower-case hexadecimal digits.
    static bool isRunFolderName(const QString& name);

signals:
    void clearCache();

public slots:
    void on_btn_clr_clicked();
    void on_btn_directory_clicked();
    void on_pbtn_ok_clicked();
    void on_pbtn_cancel_clicked();

private:
    // Removes the run folders of the cache folder; false when one could not be removed whole.
    bool removeRunFolders() const;

    QString m_cachePath;
    QLineEdit* m_lineEdit;
    QLabel* m_size;
    QLabel* m_unit;
    QLabel* m_sizeByB;
    QLabel* m_num;
};

}  // namespace qarn::app

#endif
