// The export dialog: target folder and name in an embedded file dialog, one of the 22 export
// formats, the pages (selected, all, or a typed range), one multi-page file or one file per page.
// Remembers the format, the page choice and the multi-page choice in [export]. Writes no image.
#ifndef QARN_APP_PAGES_DIALOG_EXPORT_H
#define QARN_APP_PAGES_DIALOG_EXPORT_H

#include <QDialog>
#include <functional>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"

class MyFileDialog;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Dialog_Export : public QDialog {
    Q_OBJECT
public:
    Dialog_Export(int pageCount, const std::vector<int>& chosen, QWidget* parent = nullptr);

    // Every page of the page list, so that the confirmation can plan the files it writes: one
    // question when any of them exists, a refusal when one of them is a listed page's file.
    void setListedPages(const std::vector<LumoThumbItemInfo>& pages) { listed_ = pages; }

    QString getSavePath() const { return folder_; }
    QString getSaveName() const { return name_; }
    QString getSaveExt() const { return suffix_; }
    std::vector<int> getSavePageIndexs() const { return indexes_; }
    bool isSaveAsMulti() const;
    bool isOcr() const;

    MyFileDialog* fileDialog() const { return fileDialog_; }
    int currentFormat() const { return format_; }
    // The write-settings dialog of the option button; replaceable until that dialog is built in.
    static void setWriteSettingsRunner(std::function<void(const QString& filter, QWidget*)> run);

public slots:
    void on_dialog_accepted();
    void on_filterSelected(const QString& filterName);
    void on_currentChanged(const QString& filePath);
    void on_btn_option_clicked();
    void on_radio_nominatedPages_toggled(bool on);
    void on_lineEdit_nominatePages_textChanged(const QString& text);
    void on_editingFinished();

private:
    void buildForm();
    void applyFormatFlags(bool clearMulti);
    void checkRangeText(const QString& text);
    std::vector<int> resultingIndexes() const;
    // Whether the planned files may be written; asks or refuses as needed.
    bool confirmTargets();

    int pageCount_;
    std::vector<int> chosen_;
    std::vector<LumoThumbItemInfo> listed_;
    int format_ = 0;
    QString filter_;
    QString folder_;
    QString name_;
    QString suffix_;
    std::vector<int> indexes_;

    MyFileDialog* fileDialog_ = nullptr;
    QRadioButton* nominated_ = nullptr;
    QRadioButton* chosenRadio_ = nullptr;
    QRadioButton* all_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QLineEdit* rangeEdit_ = nullptr;
    QLabel* warning_ = nullptr;
    QCheckBox* multi_ = nullptr;
    QLabel* ocrLabel_ = nullptr;
    QComboBox* ocrType_ = nullptr;
    QPushButton* option_ = nullptr;
};

#endif
