// The save-as dialog: folder, name and format of the file the current page is written to, with
// the extension completed from the format, an optional sub-folder named after the date and time,
// and a question before an existing file is overwritten. Remembers the format and the sub-folder
// choice in [saveAs].
#ifndef QARN_APP_PAGES_DIALOG_SAVE_AS_H
#define QARN_APP_PAGES_DIALOG_SAVE_AS_H

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <functional>

class MyFileDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class Dialog_SaveAs : public QDialog {
    Q_OBJECT
public:
    // saveAs false: the dialog of the Save action, titled "Save".
    explicit Dialog_SaveAs(bool saveAs, QWidget* parent = nullptr);

    void setSaveDirectory(const QString& folder);
    // The confirmed path, valid after acceptance.
    QString getSaveFileName() const { return savePath_; }
    // Whether the selected filter is an OCR output (none of this dialog's filters is).
    bool isOcr() const;

    // The thirteen filters in their order; the index is what [saveAs] suffix stores.
    static const QStringList& filters();
    // The extension a filter names: from "(*" + "." up to the next ")"; ".jpg" without one.
    static QString filterExtension(const QString& filter);

    MyFileDialog* fileDialog() const { return fileDialog_; }
    QPushButton* optionButton() const { return optionButton_; }
    QCheckBox* subFolderBox() const { return subFolder_; }
    QString selectedFilter() const { return filter_; }
    // The clock of the dated sub-folder; replaceable for tests.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // The write-settings dialog of the option button; replaceable until that dialog is built in.
    static void setWriteSettingsRunner(std::function<void(const QString& filter, QWidget*)> run);

public slots:
    void on_dialog_accepted();
    void on_filterSelected(const QString& filterName);
    void on_currentChanged(const QString& filePath);
    void on_btn_option_clicked();
    void on_editingFinished();

private:
    void updateOptionButton();

    MyFileDialog* fileDialog_ = nullptr;
    QPushButton* optionButton_ = nullptr;
    QCheckBox* subFolder_ = nullptr;
    QLabel* ocrLabel_ = nullptr;
    QComboBox* ocrType_ = nullptr;
    QString savePath_;
    int filterIndex_ = 0;
    QString filter_;
    std::function<QDateTime()> clock_;
};

#endif
